// cues.cpp: accepting or dropping a cue, and the worker that plays it.
#include "ui/sound/cues.h"

#include "platform/sound/wave_player.h"
#include "platform/thread_start.h"

#include <cstdint>
#include <cstdio>
#include <thread>

namespace sound {

std::atomic<bool> SoundBusy{false};

namespace {

using Clock = std::chrono::steady_clock;

// Read and written on the user-interface thread only.
ThreadStart startWorker = platform::StartDetachedThread;
Now now = Clock::now;

// Set by ShutdownSound: a playing worker stops early.
std::atomic<bool> cutOff{false};

// Set by ShutdownSound when a worker outlived its wait.
std::atomic<bool> leftRunning{false};

// When the audio library or device last failed to open, as ticks of the clock; zero: never.
// Without a sound server every attempt fills the terminal with the driver's complaints, so
// after a failure cues stay silent for a while before the next attempt.
std::atomic<Clock::rep> audioFailedAt{0};
constexpr auto RetryAfter = std::chrono::minutes(1);

bool AudioResting() {
    const Clock::rep failed = audioFailedAt.load();
    return failed != 0 && now() - Clock::time_point(Clock::duration(failed)) < RetryAfter;
}

// Body of a worker: plays the cue's wave file to its end, then releases SoundBusy.
void CueWorker(int cue) {
    char file[16];
    std::snprintf(file, sizeof file, "%d.wav", cue);
    if (platform::PlayWaveFile(file, cutOff) == platform::PlayResult::NoAudio) {
        // Zero means "never failed": a clock that reads exactly zero is taken one tick on.
        const Clock::rep at = now().time_since_epoch().count();
        audioFailedAt.store(at != 0 ? at : 1);
    } else {
        audioFailedAt.store(0);
    }
    SoundBusy.store(false);
}

void RunWorker(void* cue) { CueWorker(static_cast<int>(reinterpret_cast<std::intptr_t>(cue))); }

}  // namespace

void RequestCue(bool soundOn, int cue) {
    if (!soundOn || AudioResting()) return;
    if (SoundBusy.exchange(true)) return;
    // Holding the slot, no worker plays: undo what a shutdown that gave up on one left behind.
    cutOff.store(false);
    leftRunning.store(false);
    if (!startWorker(RunWorker, reinterpret_cast<void*>(static_cast<std::intptr_t>(cue)), platform::AudioStackBytes))
        SoundBusy.store(false);
}

bool ShutdownSound() {
    // The worker notices the cut-off within a few milliseconds and closes its device; the audio
    // subsystem may only go once it has. A worker stuck in a driver keeps the library as it is.
    cutOff.store(true);
    const auto giveUp = Clock::now() + std::chrono::seconds(1);
    while (SoundBusy.exchange(true)) {
        if (Clock::now() > giveUp) {
            leftRunning.store(true);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    platform::ShutdownAudio();
    cutOff.store(false);
    SoundBusy.store(false);
    return true;
}

bool WorkerLeftInAudio() { return leftRunning.load() && SoundBusy.load(); }

ThreadStart ReplaceThreadStart(ThreadStart start) {
    const ThreadStart previous = startWorker;
    startWorker = start;
    return previous;
}

Now ReplaceClock(Now clock) {
    const Now previous = now;
    now = clock;
    return previous;
}

}  // namespace sound
