// firstpaint.cpp: starts a program and reports when it first draws into a window of its own, seen
// through XDamage, and optionally its memory, wake-ups and CPU while it then sits idle.
//   firstpaint [--hold SETTLE IDLE] program [arguments...]
// Prints "first_paint_ms N"; with --hold also, SETTLE seconds after the start, "rss_kib", then
// after IDLE more seconds "idle_wakeups", "idle_cpu_ms" and "peak_rss_kib". Ends the program.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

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

// Context switches of every thread: each one is the thread going to sleep and being woken.
long Wakeups(pid_t pid) {
    long total = 0;
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] == '.') continue;
            const std::string task = std::string("/task/") + e->d_name;
            total += StatusField(pid, task, "voluntary_ctxt_switches") +
                     StatusField(pid, task, "nonvoluntary_ctxt_switches");
        }
        closedir(d);
    }
    return total;
}

double CpuMs(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(all.substr(all.rfind(')') + 2));
    std::string f;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i) {
        if (i == 14) utime = std::atol(f.c_str());
        if (i == 15) stime = std::atol(f.c_str());
    }
    return (utime + stime) * 1000.0 / sysconf(_SC_CLK_TCK);
}

}  // namespace

int main(int argc, char** argv) {
    int arg = 1;
    double settle = 0, idle = 0;
    if (argc > 3 && std::strcmp(argv[1], "--hold") == 0) {
        settle = std::atof(argv[2]);
        idle = std::atof(argv[3]);
        arg = 4;
    }
    if (arg >= argc) {
        std::fprintf(stderr, "usage: firstpaint [--hold SETTLE IDLE] program [arguments...]\n");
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
            painted = true;
        }
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    int status = 0;
    if (!painted) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        std::fprintf(stderr, "firstpaint: no drawing seen within 30 s\n");
        return 1;
    }
    std::printf("first_paint_ms %.2f\n", ms);
    if (settle > 0) {
        std::this_thread::sleep_until(start + std::chrono::duration<double>(settle));
        std::printf("rss_kib %ld\n", StatusField(child, "", "VmRSS"));
        const long wakeups = Wakeups(child);
        const double cpu = CpuMs(child);
        std::this_thread::sleep_for(std::chrono::duration<double>(idle));
        std::printf("idle_wakeups %ld\nidle_cpu_ms %.0f\n", Wakeups(child) - wakeups, CpuMs(child) - cpu);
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
    std::fflush(stdout);
    kill(child, SIGTERM);
    waitpid(child, &status, 0);
    XCloseDisplay(display);
    return 0;
}
