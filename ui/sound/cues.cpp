// cues.cpp: accepting or dropping a cue, and the worker that plays it.
#include "ui/sound/cues.h"

#include "platform/sound/thread_start.h"
#include "platform/sound/wave_player.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>

namespace sound {

std::atomic<bool> SoundBusy{false};

namespace {

// Read and written on the user-interface thread only.
ThreadStart startWorker = platform::StartDetachedThread;

// Set by ShutdownSound: a playing worker stops early.
std::atomic<bool> cutOff{false};

void RunWorker(void* cue) {
    CueWorker(static_cast<int>(reinterpret_cast<std::intptr_t>(cue)));
}

}  // namespace

void RequestCue(bool soundOn, int cue) {
    if (!soundOn) return;
    if (SoundBusy.exchange(true)) return;
    if (!startWorker(RunWorker, reinterpret_cast<void*>(static_cast<std::intptr_t>(cue)), platform::kAudioStackBytes))
        SoundBusy.store(false);
}

void CueWorker(int cue) {
    char file[16];
    std::snprintf(file, sizeof file, "%d.wav", cue);
    platform::PlayWaveFile(file, cutOff);
    SoundBusy.store(false);
}

void ShutdownSound() {
    // The worker notices the cut-off within a few milliseconds and closes its device; the audio
    // subsystem may only go once it has. A worker stuck in a driver is left to the process end.
    cutOff.store(true);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (SoundBusy.exchange(true)) {
        if (std::chrono::steady_clock::now() > giveUp) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    platform::ShutdownAudio();
    cutOff.store(false);
    SoundBusy.store(false);
}

ThreadStart ReplaceThreadStart(ThreadStart start) {
    const ThreadStart previous = startWorker;
    startWorker = start;
    return previous;
}

}  // namespace sound
