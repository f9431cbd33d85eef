// wave_player.cpp: SDL2 playback of one wave file per call, with a device opened for that file.
//
// Each play opens a device in the file's own format with a small buffer and closes it afterwards:
// nothing stays open between cues, a device that appears later (a sound server started after the
// game) is found at the next cue, and closing a small buffer takes tens of milliseconds, not half a
// second. SDL reads SDL_AUDIODRIVER itself, so a user's choice of driver is kept.
#include "platform/sound/wave_player.h"

#include <SDL.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// No lock: plays and ShutdownAudio never overlap, whichever thread makes them.
bool audioStarted = false;

std::atomic<Clock::rep> firstSamplesTicks{0};

bool StartAudio() {
    if (audioStarted) return true;
    // Without this SDL installs its own SIGINT/SIGTERM handlers and the game no longer ends on them.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Morvanta");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    audioStarted = true;
    return true;
}

// About 12 ms of sound per device buffer, a power of two as SDL prefers.
Uint16 BufferFrames(int rate) {
    Uint16 frames = 64;
    while (frames < 4096 && frames * 1000 < rate * 12) frames *= 2;
    return frames;
}

struct Playback {
    const Uint8* data = nullptr;
    Uint32 length = 0;
    Uint8 silence = 0;
    Uint32 position = 0;  // audio thread only
    bool started = false;  // audio thread only

    std::mutex mutex;
    std::condition_variable changed;
    bool handedOver = false;  // the last sample has been written into a device buffer
};

// Runs on SDL's audio thread, only while the device is unpaused.
void SDLCALL Fill(void* user, Uint8* out, int size) {
    auto& p = *static_cast<Playback*>(user);
    if (!p.started) {
        p.started = true;
        firstSamplesTicks.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
    }
    const Uint32 wanted = static_cast<Uint32>(size);
    const Uint32 n = std::min(wanted, p.length - p.position);
    std::memcpy(out, p.data + p.position, n);
    std::memset(out + n, p.silence, wanted - n);
    p.position += n;
    if (p.position == p.length) {
        std::lock_guard lock(p.mutex);
        if (!p.handedOver) {
            p.handedOver = true;
            p.changed.notify_one();
        }
    }
}

struct Wave {
    SDL_AudioSpec spec{};
    Uint8* data = nullptr;
    Uint32 length = 0;
    ~Wave() { SDL_FreeWAV(data); }
};

Clock::duration FramesTime(Uint32 frames, int rate) {
    return std::chrono::microseconds(static_cast<long long>(frames) * 1000000 / rate);
}

// SDL frees its per-thread data (the error text among it) only on threads it started itself.
struct ThreadDataRelease {
    ~ThreadDataRelease() { SDL_TLSCleanup(); }
};

}  // namespace

bool PlayWaveFile(const char* path, const std::atomic<bool>& cutOff) {
    const ThreadDataRelease release;
    if (!StartAudio()) return false;

    Wave wave;
    if (!SDL_LoadWAV(path, &wave.spec, &wave.data, &wave.length)) return false;
    const Uint32 frameBytes = SDL_AUDIO_BITSIZE(wave.spec.format) / 8 * wave.spec.channels;
    if (frameBytes == 0 || wave.spec.freq <= 0) return false;
    wave.length -= wave.length % frameBytes;
    if (wave.length == 0) return true;

    Playback playback;
    playback.data = wave.data;
    playback.length = wave.length;

    SDL_AudioSpec wanted = wave.spec;
    wanted.samples = BufferFrames(wave.spec.freq);
    wanted.callback = Fill;
    wanted.userdata = &playback;
    SDL_AudioSpec got{};
    // No allowed changes: SDL converts to whatever the hardware takes, and the callback keeps the file's format.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, 0);
    if (device == 0) return false;
    playback.silence = got.silence;
    SDL_PauseAudioDevice(device, 0);

    // A device that stops asking for samples must not hold the cue slot forever.
    const auto deadline = Clock::now() + FramesTime(wave.length / frameBytes, wave.spec.freq) + std::chrono::seconds(2);
    bool finished = false;
    {
        std::unique_lock lock(playback.mutex);
        while (!cutOff.load() && Clock::now() < deadline) {
            if (playback.changed.wait_for(lock, std::chrono::milliseconds(10), [&] { return playback.handedOver; })) {
                finished = true;
                break;
            }
        }
    }
    if (finished && !cutOff.load()) {
        // The last buffer has only been handed over: let it and the driver's own queue play out.
        std::this_thread::sleep_for(3 * FramesTime(got.samples, got.freq) + std::chrono::milliseconds(10));
    }
    // Stops the audio thread, so nothing reads playback or the wave after this.
    SDL_CloseAudioDevice(device);
    return finished;
}

void ShutdownAudio() {
    if (!audioStarted) return;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioStarted = false;
}

Clock::time_point LastFirstSamplesTime() {
    return Clock::time_point(Clock::duration(firstSamplesTicks.load(std::memory_order_relaxed)));
}

}  // namespace platform
