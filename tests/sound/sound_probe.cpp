// sound_probe.cpp: measures the cue path with whatever SDL_AUDIODRIVER is set; not a test.
//   sound_probe stack     deepest stack use of a first and a second play, and the smallest stack that survives
//   sound_probe latency   time from a request to the first samples handed to the device
#include "platform/sound/wave_player.h"
#include "platform/thread_start.h"
#include "tests/sound/sound_fixture.h"
#include "ui/sound/cues.h"

#include <SDL.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::size_t ProbeStack = 1024 * 1024;
constexpr unsigned char Untouched = 0xA5;

char driverName[32] = "none";

std::atomic<bool> never{false};

void* PlayTwice(void*) {
    platform::PlayWaveFile("2.wav", never);
    if (const char* driver = SDL_GetCurrentAudioDriver()) std::snprintf(driverName, sizeof driverName, "%s", driver);
    platform::PlayWaveFile("2.wav", never);
    platform::ShutdownAudio();
    return nullptr;
}

// Runs the path on a painted stack of our own and reports how far down the paint was disturbed.
std::size_t DeepestStackUse() {
    void* area = mmap(nullptr, ProbeStack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED) return 0;
    std::memset(area, Untouched, ProbeStack);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstack(&attr, area, ProbeStack);
    pthread_t thread;
    if (pthread_create(&thread, &attr, PlayTwice, nullptr) != 0) return 0;
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    const auto* bytes = static_cast<const unsigned char*>(area);
    std::size_t low = 0;
    while (low < ProbeStack && bytes[low] == Untouched) ++low;
    munmap(area, ProbeStack);
    return ProbeStack - low;
}

std::atomic<bool> done{false};
void PlayAndFlag(void*) {
    PlayTwice(nullptr);
    done.store(true);
}

// Each measurement in a fresh child: symbols that an earlier run bound lazily would make the
// next run look shallower than a first cue in the game.
template <typename F>
int InChild(F f) {
    const pid_t child = fork();
    if (child == 0) _exit(f());
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void Stack() {
    InChild([] {
        const std::size_t used = DeepestStackUse();
        std::printf("driver %s: deepest use, thread data at the top included: %zu bytes\n", driverName, used);
        std::fflush(stdout);
        return 0;
    });
    for (std::size_t kib : {16, 20, 24, 28, 32, 48, 64}) {
        const int status = InChild([kib] {
            if (!platform::StartDetachedThread(PlayAndFlag, nullptr, kib * 1024)) return 2;
            while (!done.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return 0;
        });
        std::printf("  %3zu KiB: %s\n", kib, status == 0 ? "ok" : "crashed");
    }
}

void Latency() {
    std::vector<double> ms;
    for (int i = 0; i < 20; ++i) {
        const auto asked = Clock::now();
        sound::RequestCue(true, 2);
        sound_testing::WaitUntilIdle();
        const auto first = platform::LastFirstSamplesTime();
        ms.push_back(first > asked ? std::chrono::duration<double, std::milli>(first - asked).count() : -1);
    }
    std::printf("first request (audio starts): %.2f ms\n", ms[0]);
    std::printf("all:");
    for (double m : ms) std::printf(" %.1f", m);
    std::printf("\n");
    std::vector<double> rest(ms.begin() + 1, ms.end());
    std::sort(rest.begin(), rest.end());
    std::printf("next %zu: min %.2f, median %.2f, max %.2f ms\n", rest.size(), rest.front(), rest[rest.size() / 2],
                rest.back());
    sound::ShutdownSound();
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode != "stack" && mode != "latency") {
        std::fprintf(stderr, "usage: %s stack|latency\n", argv[0]);
        return 2;
    }
    std::string folder = (fs::temp_directory_path() / "morvanta-probe-XXXXXX").string();
    if (!mkdtemp(folder.data())) return 1;
    fs::current_path(folder);
    sound_testing::WriteWaveOfSeconds("2.wav", 1, 0.05);
    if (mode == "stack")
        Stack();
    else
        Latency();
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(folder);
    return 0;
}
