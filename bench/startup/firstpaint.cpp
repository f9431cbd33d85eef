// firstpaint.cpp: starts a program and reports when it first shows its picture in a window of its
// own, seen through XDamage, and optionally its memory, wake-ups and CPU while it then sits idle.
//   firstpaint [--probe X Y RRGGBB]... [--hold SETTLE IDLE | --keys COUNT] program [arguments...]
//   firstpaint --idle PID SECONDS
// A drawing counts as the first paint only when every probe pixel of the window has its colour
// (a negative X or Y counts from the right or bottom edge): a blank or half-drawn frame does not.
// Prints "first_paint_ms N"; with --hold also, SETTLE seconds after the start, "rss_kib", then
// "pss_kib" (its share of the pages it shares with other processes), then after IDLE more seconds
// "idle_wakeups", "idle_cpu_ms" and "peak_rss_kib". With --keys, once the picture shows, COUNT
// presses of Left and Right in turn through XTEST, each timed from the press to the next drawing
// in the window: "key_to_pixel_median_ms", "key_to_pixel_p90_ms" and "key_to_pixel_missed". Ends
// the program.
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
void PrintKeyToPixel(Display* display, int damageEvent, Window window, int count) {
    using FakeKey = int (*)(Display*, unsigned int, int, unsigned long);
    void* xtest = dlopen("libXtst.so.6", RTLD_NOW);
    const auto fakeKey = xtest ? reinterpret_cast<FakeKey>(dlsym(xtest, "XTestFakeKeyEvent")) : nullptr;
    if (!fakeKey) {
        std::fprintf(stderr, "firstpaint: no XTEST library\n");
        return;
    }
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
    // What the start still draws is not a key's.
    while (NextDamage(display, damageEvent, Clock::now() + std::chrono::milliseconds(500))) {
    }
    const unsigned int keys[2] = {XKeysymToKeycode(display, XK_Left), XKeysymToKeycode(display, XK_Right)};
    std::vector<double> ms;
    int missed = 0;
    for (int i = 0; i < count; ++i) {
        const unsigned int key = keys[i % 2];
        const auto pressed = Clock::now();
        fakeKey(display, key, True, 0);
        XFlush(display);
        if (NextDamage(display, damageEvent, pressed + std::chrono::seconds(1)))
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - pressed).count());
        else
            ++missed;
        fakeKey(display, key, False, 0);
        XFlush(display);
        // Whatever else this key drew is over before the next one.
        while (NextDamage(display, damageEvent, Clock::now() + std::chrono::milliseconds(30))) {
        }
    }
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double p) { return ms.empty() ? 0.0 : ms[std::size_t(p * double(ms.size() - 1) + 0.5)]; };
    std::printf("key_to_pixel_median_ms %.3f\nkey_to_pixel_p90_ms %.3f\nkey_to_pixel_missed %d\n", at(0.5), at(0.9),
                missed);
}

void PrintIdle(pid_t pid, double seconds) {
    const auto wakeups = Wakeups(pid);
    const double cpu = CpuMs(pid);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    // CPU of a thread that ended is not seen; never below nothing.
    std::printf("idle_wakeups %ld\nidle_cpu_ms %.2f\n", WakeupsBetween(wakeups, Wakeups(pid)),
                std::max(0.0, CpuMs(pid) - cpu));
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
    } else if (arg + 2 < argc && std::strcmp(argv[arg], "--keys") == 0) {
        keyCount = std::atoi(argv[arg + 1]);
        arg += 2;
    }
    if (arg >= argc) {
        std::fprintf(
            stderr,
            "usage: firstpaint [--probe X Y RRGGBB]... [--hold SETTLE IDLE | --keys COUNT] program [arguments...]\n"
            "       firstpaint --idle PID SECONDS\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "firstpaint: no display\n");
        return 2;
    }
    int damageEvent = 0, damageError = 0;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fprintf(stderr, "firstpaint: the X server has no DAMAGE extension\n");
        return 2;
    }
    XSetErrorHandler(IgnoreErrors);
    // Every top-level window the program creates is announced here, before it can draw into it.
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[arg], argv + arg);
        _exit(127);
    }
    bool painted = false;
    Window shown = None;
    const auto giveUp = start + std::chrono::seconds(30);
    while (!painted && Clock::now() < giveUp) {
        if (!XPending(display)) {
            pollfd p{ConnectionNumber(display), POLLIN, 0};
            poll(&p, 1, 100);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == CreateNotify) {
            XDamageCreate(display, event.xcreatewindow.window, XDamageReportNonEmpty);
            XFlush(display);
        } else if (event.type == damageEvent + XDamageNotify) {
            const auto* damage = reinterpret_cast<XDamageNotifyEvent*>(&event);
            // Asks for the next drawing's notice too, until the picture shows.
            XDamageSubtract(display, damage->damage, None, None);
            painted = probes.empty() || ShowsPicture(display, damage->drawable, probes);
            if (painted) shown = damage->drawable;
        }
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    int status = 0;
    if (!painted) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        std::fprintf(stderr, "firstpaint: the picture was not seen within 30 s\n");
        return 1;
    }
    std::printf("first_paint_ms %.2f\n", ms);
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
    if (keyCount > 0) PrintKeyToPixel(display, damageEvent, shown, keyCount);
    std::fflush(stdout);
    kill(child, SIGTERM);
    waitpid(child, &status, 0);
    XCloseDisplay(display);
    return 0;
}
