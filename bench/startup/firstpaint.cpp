// firstpaint.cpp: starts a program and reports when it first shows its picture in a window of its
// own, seen through XDamage, and optionally its memory, wake-ups and CPU while it then sits idle.
//   firstpaint [--probe X Y RRGGBB]... [--hold SETTLE IDLE | --keys COUNT] program [arguments...]
//   firstpaint --paired-keys COUNT program-a [arguments...] -- DISPLAY program-b [arguments...]
//   firstpaint --idle PID SECONDS
// A drawing counts as the first paint only when every probe pixel of the window has its colour
// (a negative X or Y counts from the right or bottom edge): a blank or half-drawn frame does not.
// Prints "first_paint_ms N"; with --hold also, SETTLE seconds after the start, "rss_kib", then
// "pss_kib" (its share of the pages it shares with other processes), then after IDLE more seconds
// "idle_wakeups", "idle_cpu_ms" and "peak_rss_kib". With --keys, once the picture shows, COUNT
// presses of Left and Right in turn through XTEST, each timed from the press to the next drawing
// in the window: "key_to_pixel_median_ms", "key_to_pixel_p90_ms" and "key_to_pixel_missed". Ends
// the program. --paired-keys starts A on this display and B on DISPLAY and times their keys in
// turn, key by key: the same three figures for each, prefixed "a_" and "b_", and the quartiles of the
// ratio of each key of A to its partner of B: "paired_ratio_median", "_q25", "_q75" and "pairs".
// --idle only counts the wake-ups and CPU of a running process over SECONDS.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Windows vanish while we look at them; their errors mean nothing here.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

long StatusField(pid_t pid, const std::string& task, const char* field) {
    std::ifstream in("/proc/" + std::to_string(pid) + task + "/status");
    std::string line;
    const std::size_t n = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0 && line[n] == ':') return std::atol(line.c_str() + n + 1);
    return 0;
}

// Context switches of each thread: each one is the thread going to sleep and being woken.
std::map<std::string, long> Wakeups(pid_t pid) {
    std::map<std::string, long> threads;
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] == '.') continue;
            const std::string task = std::string("/task/") + e->d_name;
            threads[e->d_name] = StatusField(pid, task, "voluntary_ctxt_switches") +
                                 StatusField(pid, task, "nonvoluntary_ctxt_switches");
        }
        closedir(d);
    }
    return threads;
}

// Wake-ups between two looks: a thread's own, all of a thread that came meanwhile, and one for each
// thread that ended (it woke to end; its counts are gone with it).
long WakeupsBetween(const std::map<std::string, long>& before, const std::map<std::string, long>& after) {
    long total = 0;
    for (const auto& [thread, count] : after) {
        const auto old = before.find(thread);
        total += old == before.end() ? count : count - old->second;
    }
    for (const auto& entry : before)
        if (!after.count(entry.first)) ++total;
    return total;
}

// Time on a CPU of every thread, from the scheduler's nanosecond counts rather than the 10 ms
// ticks of /proc/PID/stat, which round a short wake-up to nothing or to a whole tick.
double CpuMs(pid_t pid) {
    double total = 0;
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] == '.') continue;
            std::ifstream in(dir + "/" + e->d_name + "/schedstat");
            double ns = 0;
            if (in >> ns) total += ns / 1e6;
        }
        closedir(d);
    }
    return total;
}

struct Probe {
    int x, y;
    unsigned long rgb;
};

// Whether the window shows every probe's colour now.
bool ShowsPicture(Display* display, Window window, const std::vector<Probe>& probes) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return false;
    for (const Probe& probe : probes) {
        const int x = probe.x < 0 ? attributes.width + probe.x : probe.x;
        const int y = probe.y < 0 ? attributes.height + probe.y : probe.y;
        if (x < 0 || y < 0 || x >= attributes.width || y >= attributes.height) return false;
        XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return false;
        const unsigned long pixel = XGetPixel(image, 0, 0) & 0xffffff;
        XDestroyImage(image);
        if (pixel != probe.rgb) return false;
    }
    return true;
}

// The proportional set size: each shared page counted as the part of it this process owns.
long PssKib(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, 4, "Pss:") == 0) return std::atol(line.c_str() + 4);
    return 0;
}

// Waits for the next drawing in any watched window until the deadline; true if one came.
bool NextDamage(Display* display, int damageEvent, Clock::time_point deadline) {
    while (Clock::now() < deadline) {
        if (!XPending(display)) {
            pollfd p{ConnectionNumber(display), POLLIN, 0};
            poll(&p, 1, 5);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == CreateNotify) {
            XDamageCreate(display, event.xcreatewindow.window, XDamageReportNonEmpty);
            XFlush(display);
        } else if (event.type == damageEvent + XDamageNotify) {
            XDamageSubtract(display, reinterpret_cast<XDamageNotifyEvent*>(&event)->damage, None, None);
            return true;
        }
    }
    return false;
}

// Key presses through XTEST, loaded at run time: its development files are not needed to build.
using FakeKey = int (*)(Display*, unsigned int, int, unsigned long);
FakeKey LoadFakeKey() {
    void* xtest = dlopen("libXtst.so.6", RTLD_NOW);
    const auto fakeKey = xtest ? reinterpret_cast<FakeKey>(dlsym(xtest, "XTestFakeKeyEvent")) : nullptr;
    if (!fakeKey) std::fprintf(stderr, "firstpaint: no XTEST library\n");
    return fakeKey;
}

// A program whose keys are timed: its display, the window that showed its picture, the process.
struct Watched {
    Display* display = nullptr;
    int damageEvent = 0;
    Window window = None;
    pid_t child = 0;
    std::vector<double> ms;
    int missed = 0;
};

void FocusAndSettle(Watched& w) {
    XSetInputFocus(w.display, w.window, RevertToParent, CurrentTime);
    XSync(w.display, False);
    // What the start still draws is not a key's.
    while (NextDamage(w.display, w.damageEvent, Clock::now() + std::chrono::milliseconds(500))) {
    }
}

// One press of Left (even i) or Right, timed to the next drawing, and its release.
void TimeOneKey(FakeKey fakeKey, Watched& w, int i) {
    const unsigned int key = XKeysymToKeycode(w.display, i % 2 == 0 ? XK_Left : XK_Right);
    const auto pressed = Clock::now();
    fakeKey(w.display, key, True, 0);
    XFlush(w.display);
    if (NextDamage(w.display, w.damageEvent, pressed + std::chrono::seconds(1)))
        w.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - pressed).count());
    else
        ++w.missed;
    fakeKey(w.display, key, False, 0);
    XFlush(w.display);
    // Whatever else this key drew is over before the next one.
    while (NextDamage(w.display, w.damageEvent, Clock::now() + std::chrono::milliseconds(30))) {
    }
}

double Quantile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::size_t(p * double(v.size() - 1) + 0.5)];
}

void PrintLatency(const Watched& w, const char* prefix) {
    std::printf("%skey_to_pixel_median_ms %.3f\n%skey_to_pixel_p90_ms %.3f\n%skey_to_pixel_missed %d\n", prefix,
                Quantile(w.ms, 0.5), prefix, Quantile(w.ms, 0.9), prefix, w.missed);
}

void PrintKeyToPixel(Watched& w, int count) {
    const FakeKey fakeKey = LoadFakeKey();
    if (!fakeKey) return;
    FocusAndSettle(w);
    for (int i = 0; i < count; ++i) TimeOneKey(fakeKey, w, i);
    PrintLatency(w, "");
}

// The keys of two programs in turn, each on a display of its own, the first of each pair chosen at
// random: a slower stretch of the machine then falls on both alike, and each key of one has its
// partner of the other a few milliseconds away. Also prints the median of the pairs' ratios.
void PrintPairedKeyToPixel(Watched& a, Watched& b, int count) {
    const FakeKey fakeKey = LoadFakeKey();
    if (!fakeKey) return;
    FocusAndSettle(a);
    FocusAndSettle(b);
    std::vector<double> ratios;
    unsigned int seed = unsigned(getpid());
    for (int i = 0; i < count; ++i) {
        const std::size_t beforeA = a.ms.size(), beforeB = b.ms.size();
        if (rand_r(&seed) % 2 == 0) {
            TimeOneKey(fakeKey, a, i);
            TimeOneKey(fakeKey, b, i);
        } else {
            TimeOneKey(fakeKey, b, i);
            TimeOneKey(fakeKey, a, i);
        }
        if (a.ms.size() > beforeA && b.ms.size() > beforeB) ratios.push_back(a.ms.back() / b.ms.back());
    }
    PrintLatency(a, "a_");
    PrintLatency(b, "b_");
    std::printf("paired_ratio_median %.4f\npaired_ratio_q25 %.4f\npaired_ratio_q75 %.4f\npairs %zu\n",
                Quantile(ratios, 0.5), Quantile(ratios, 0.25), Quantile(ratios, 0.75), ratios.size());
}

void PrintIdle(pid_t pid, double seconds) {
    const auto wakeups = Wakeups(pid);
    const double cpu = CpuMs(pid);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    // CPU of a thread that ended is not seen; never below nothing.
    std::printf("idle_wakeups %ld\nidle_cpu_ms %.2f\n", WakeupsBetween(wakeups, Wakeups(pid)),
                std::max(0.0, CpuMs(pid) - cpu));
}

// Starts the program on the named display (the inherited one if null) and waits until a drawing
// shows every probe's colour; the watched display, window and process on success, else exits.
Watched Launch(const char* displayName, char** program, const std::vector<Probe>& probes, Clock::time_point* started) {
    Watched w;
    w.display = XOpenDisplay(displayName);
    if (!w.display) {
        std::fprintf(stderr, "firstpaint: no display\n");
        std::exit(2);
    }
    int damageError = 0;
    if (!XDamageQueryExtension(w.display, &w.damageEvent, &damageError)) {
        std::fprintf(stderr, "firstpaint: the X server has no DAMAGE extension\n");
        std::exit(2);
    }
    XSetErrorHandler(IgnoreErrors);
    // Every top-level window the program creates is announced here, before it can draw into it.
    XSelectInput(w.display, DefaultRootWindow(w.display), SubstructureNotifyMask);
    XSync(w.display, False);

    const auto start = Clock::now();
    if (started) *started = start;
    w.child = fork();
    if (w.child == 0) {
        if (displayName) setenv("DISPLAY", displayName, 1);
        execvp(program[0], program);
        _exit(127);
    }
    const auto giveUp = start + std::chrono::seconds(30);
    while (w.window == None && Clock::now() < giveUp) {
        if (!XPending(w.display)) {
            pollfd p{ConnectionNumber(w.display), POLLIN, 0};
            poll(&p, 1, 100);
            continue;
        }
        XEvent event;
        XNextEvent(w.display, &event);
        if (event.type == CreateNotify) {
            XDamageCreate(w.display, event.xcreatewindow.window, XDamageReportNonEmpty);
            XFlush(w.display);
        } else if (event.type == w.damageEvent + XDamageNotify) {
            const auto* damage = reinterpret_cast<XDamageNotifyEvent*>(&event);
            // Asks for the next drawing's notice too, until the picture shows.
            XDamageSubtract(w.display, damage->damage, None, None);
            if (probes.empty() || ShowsPicture(w.display, damage->drawable, probes)) w.window = damage->drawable;
        }
    }
    if (w.window == None) {
        int status = 0;
        kill(w.child, SIGKILL);
        waitpid(w.child, &status, 0);
        std::fprintf(stderr, "firstpaint: the picture was not seen within 30 s\n");
        std::exit(1);
    }
    return w;
}

void End(Watched& w) {
    int status = 0;
    kill(w.child, SIGTERM);
    waitpid(w.child, &status, 0);
    XCloseDisplay(w.display);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--idle") == 0) {
        PrintIdle(std::atoi(argv[2]), std::atof(argv[3]));
        return 0;
    }
    int arg = 1;
    double settle = 0, idle = 0;
    int keyCount = 0;
    bool paired = false;
    std::vector<Probe> probes;
    while (arg + 3 < argc && std::strcmp(argv[arg], "--probe") == 0) {
        probes.push_back(
            {std::atoi(argv[arg + 1]), std::atoi(argv[arg + 2]), std::strtoul(argv[arg + 3], nullptr, 16)});
        arg += 4;
    }
    if (arg + 2 < argc && std::strcmp(argv[arg], "--hold") == 0) {
        settle = std::atof(argv[arg + 1]);
        idle = std::atof(argv[arg + 2]);
        arg += 3;
    } else if (arg + 2 < argc &&
               (std::strcmp(argv[arg], "--keys") == 0 || std::strcmp(argv[arg], "--paired-keys") == 0)) {
        paired = argv[arg][2] == 'p';
        keyCount = std::atoi(argv[arg + 1]);
        arg += 2;
    }
    // With --paired-keys: program-a [arguments...] -- DISPLAY program-b [arguments...]
    char** second = nullptr;
    const char* secondDisplay = nullptr;
    if (paired) {
        for (int i = arg; i + 2 < argc; ++i)
            if (std::strcmp(argv[i], "--") == 0) {
                argv[i] = nullptr;
                secondDisplay = argv[i + 1];
                second = argv + i + 2;
                break;
            }
    }
    if (arg >= argc || (paired && !second)) {
        std::fprintf(
            stderr,
            "usage: firstpaint [--probe X Y RRGGBB]... [--hold SETTLE IDLE | --keys COUNT] program [arguments...]\n"
            "       firstpaint --paired-keys COUNT program-a [arguments...] -- DISPLAY program-b [arguments...]\n"
            "       firstpaint --idle PID SECONDS\n");
        return 2;
    }
    Clock::time_point start;
    Watched w = Launch(nullptr, argv + arg, probes, &start);
    if (paired) {
        Watched other = Launch(secondDisplay, second, probes, nullptr);
        PrintPairedKeyToPixel(w, other, keyCount);
        std::fflush(stdout);
        End(other);
        End(w);
        return 0;
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::printf("first_paint_ms %.2f\n", ms);
    const pid_t child = w.child;
    if (settle > 0) {
        std::this_thread::sleep_until(start + std::chrono::duration<double>(settle));
        std::printf("rss_kib %ld\n", StatusField(child, "", "VmRSS"));
        std::printf("pss_kib %ld\n", PssKib(child));
        PrintIdle(child, idle);
        std::printf("peak_rss_kib %ld\n", StatusField(child, "", "VmHWM"));
        std::printf("libraries %d\n", [&] {
            std::ifstream maps("/proc/" + std::to_string(child) + "/maps");
            std::string line;
            std::set<std::string> paths;
            while (std::getline(maps, line)) {
                const std::size_t slash = line.find('/');
                if (slash != std::string::npos && line.find(".so", slash) != std::string::npos)
                    paths.insert(line.substr(slash));
            }
            return static_cast<int>(paths.size());
        }());
    }
    if (keyCount > 0) PrintKeyToPixel(w, keyCount);
    std::fflush(stdout);
    End(w);
    return 0;
}
