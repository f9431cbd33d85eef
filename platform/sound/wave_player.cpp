// wave_player.cpp: SDL2 playback of one wave file per call, with a device opened for that file.
//
// Each play opens a device in the file's own format with a small buffer and closes it afterwards:
// nothing stays open between cues, a device that appears later (a sound server started after the
// game) is found at the next cue, and closing a small buffer takes tens of milliseconds, not half a
// second. SDL reads SDL_AUDIODRIVER itself, so a user's choice of driver is kept.
//
// SDL is opened with dlopen at the first cue, on the worker: linking it would load its sound
// servers and codecs (about thirty libraries) into every start of the game, cue or no cue.
#include "platform/sound/wave_player.h"

#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/texts.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// Larger files are not cues; the limit keeps a mistaken file from filling the memory.
constexpr off_t LargestWaveBytes = 16 * 1024 * 1024;

// The SDL functions we use, looked up once. No lock: plays and ShutdownAudio never overlap,
// whichever thread makes them, and the library is never unloaded once found.
struct Sdl {
    decltype(&SDL_SetHint) SetHint;
    decltype(&SDL_InitSubSystem) InitSubSystem;
    decltype(&SDL_QuitSubSystem) QuitSubSystem;
    decltype(&SDL_RWFromConstMem) RWFromConstMem;
    decltype(&SDL_LoadWAV_RW) LoadWAV_RW;
    decltype(&SDL_FreeWAV) FreeWAV;
    decltype(&SDL_OpenAudioDevice) OpenAudioDevice;
    decltype(&SDL_PauseAudioDevice) PauseAudioDevice;
    decltype(&SDL_CloseAudioDevice) CloseAudioDevice;
    decltype(&SDL_TLSCleanup) TLSCleanup;
    decltype(&SDL_GetError) GetError;
};

const Sdl* sdl = nullptr;
bool audioStarted = false;

std::atomic<Clock::rep> firstSamplesTicks{0};

template <typename F>
bool Find(void* library, const char* name, F& function) {
    function = reinterpret_cast<F>(dlsym(library, name));
    return function != nullptr;
}

const Sdl* LoadSdl() {
    if (sdl) return sdl;
    void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library) return nullptr;
    static Sdl found;
    if (Find(library, "SDL_SetHint", found.SetHint) && Find(library, "SDL_InitSubSystem", found.InitSubSystem) &&
        Find(library, "SDL_QuitSubSystem", found.QuitSubSystem) &&
        Find(library, "SDL_RWFromConstMem", found.RWFromConstMem) &&
        Find(library, "SDL_LoadWAV_RW", found.LoadWAV_RW) && Find(library, "SDL_FreeWAV", found.FreeWAV) &&
        Find(library, "SDL_OpenAudioDevice", found.OpenAudioDevice) &&
        Find(library, "SDL_PauseAudioDevice", found.PauseAudioDevice) &&
        Find(library, "SDL_CloseAudioDevice", found.CloseAudioDevice) &&
        Find(library, "SDL_TLSCleanup", found.TLSCleanup) && Find(library, "SDL_GetError", found.GetError))
        sdl = &found;
    else
        dlclose(library);
    return sdl;
}

// ALSA's own handler prints a block of configuration errors to stderr each time a device fails to
// open, as it does at every try on a machine without sound. The library is SDL's dependency, not ours:
// it is reached in the copy SDL has loaded, never loaded or linked for its own sake.
void QuietAlsaError(const char*, int, const char*, int, const char*, ...) {}

void QuietAlsa() {
    static bool quiet = false;
    if (quiet) return;
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) {
        set(QuietAlsaError);
        quiet = true;
    }
    dlclose(alsa);  // only drops the count NOLOAD added; SDL keeps the library
}

// SDL's reasons are English sentences with the system's error text inside, which the player's
// locale would translate: while SDL is asked, this thread takes its error texts in the C locale,
// so that the line on the terminal speaks one language.
class UntranslatedErrors {
public:
    UntranslatedErrors() : c_(newlocale(LC_ALL_MASK, "C", nullptr)), previous_(c_ ? uselocale(c_) : nullptr) {}
    ~UntranslatedErrors() {
        if (!c_) return;
        uselocale(previous_);
        freelocale(c_);
    }
    UntranslatedErrors(const UntranslatedErrors&) = delete;
    UntranslatedErrors& operator=(const UntranslatedErrors&) = delete;

private:
    locale_t c_;
    locale_t previous_;
};

// One line of ours in place of the library's, the first time no device can be opened.
void ReportNoDevice(const char* why) {
    static bool reported = false;
    if (reported) return;
    reported = true;
    std::fprintf(stderr, NoSoundDeviceLine, why);
}

bool StartAudio() {
    if (audioStarted) return true;
    // Before the subsystem starts: SDL's ALSA driver lists the devices at once.
    QuietAlsa();
    // Without this SDL installs its own SIGINT/SIGTERM handlers and the game no longer ends on them.
    sdl->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    sdl->SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Morvanta");
    const UntranslatedErrors untranslated;
    if (sdl->InitSubSystem(SDL_INIT_AUDIO) != 0) {
        ReportNoDevice(sdl->GetError());
        return false;
    }
    // An SDL that opens ALSA itself has done so only now.
    QuietAlsa();
    audioStarted = true;
    return true;
}

void StopAudio() {
    if (!audioStarted) return;
    sdl->QuitSubSystem(SDL_INIT_AUDIO);
    audioStarted = false;
}

// The whole file, or nothing. Only a regular file is read, opened without waiting, so that a
// FIFO or a device named like a cue cannot hold the worker.
std::unique_ptr<Uint8[]> ReadCueFile(const char* path, std::size_t& size) {
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return nullptr;
    std::unique_ptr<Uint8[]> bytes;
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 && info.st_size <= LargestWaveBytes) {
        bytes.reset(new Uint8[static_cast<std::size_t>(info.st_size)]);
        size = 0;
        while (size < static_cast<std::size_t>(info.st_size)) {
            const ssize_t n = read(fd, bytes.get() + size, static_cast<std::size_t>(info.st_size) - size);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            size += static_cast<std::size_t>(n);
        }
    }
    close(fd);
    return bytes;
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
    Uint32 position = 0;            // audio thread only
    bool started = false;           // audio thread only
    std::atomic<Uint32> handed{0};  // how far position has come, for the waiting thread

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
    p.handed.store(p.position, std::memory_order_relaxed);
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
    ~Wave() {
        if (data) sdl->FreeWAV(data);
    }
};

Clock::duration FramesTime(Uint32 frames, int rate) {
    return std::chrono::microseconds(static_cast<long long>(frames) * 1000000 / rate);
}

// SDL frees its per-thread data (the error text among it) only on threads it started itself.
struct ThreadDataRelease {
    ~ThreadDataRelease() {
        if (sdl) sdl->TLSCleanup();
    }
};

}  // namespace

PlayResult PlayWaveFile(const char* path, const std::atomic<bool>& cutOff) {
    std::size_t size = 0;
    const std::unique_ptr<Uint8[]> bytes = ReadCueFile(path, size);
    if (!bytes) return PlayResult::BadFile;

    if (!LoadSdl()) return PlayResult::NoAudio;
    const ThreadDataRelease release;
    Wave wave;
    if (!sdl->LoadWAV_RW(sdl->RWFromConstMem(bytes.get(), static_cast<int>(size)), 1, &wave.spec, &wave.data,
                         &wave.length))
        return PlayResult::BadFile;
    const Uint32 frameBytes = SDL_AUDIO_BITSIZE(wave.spec.format) / 8 * wave.spec.channels;
    if (frameBytes == 0 || wave.spec.freq <= 0) return PlayResult::BadFile;
    wave.length -= wave.length % frameBytes;
    if (wave.length == 0) return PlayResult::Played;

    if (!StartAudio()) return PlayResult::NoAudio;
    Playback playback;
    playback.data = wave.data;
    playback.length = wave.length;

    SDL_AudioSpec wanted = wave.spec;
    wanted.samples = BufferFrames(wave.spec.freq);
    wanted.callback = Fill;
    wanted.userdata = &playback;
    SDL_AudioSpec got{};
    // No allowed changes: SDL converts to whatever the hardware takes, and the callback keeps the file's format.
    SDL_AudioDeviceID device = 0;
    {
        const UntranslatedErrors untranslated;
        device = sdl->OpenAudioDevice(nullptr, 0, &wanted, &got, 0);
    }
    if (device == 0) {
        ReportNoDevice(sdl->GetError());
        // Start the subsystem afresh next time, so that a sound server started later is found.
        StopAudio();
        return PlayResult::NoAudio;
    }
    playback.silence = got.silence;
    sdl->PauseAudioDevice(device, 0);

    // A device that stops asking for samples must not hold the cue slot forever. One that asks more
    // slowly than it plays (a driver starved on a loaded machine) is still playing: each request
    // moves the limit on, so that only two seconds without one give up.
    constexpr auto Stalled = std::chrono::seconds(2);
    auto deadline = Clock::now() + FramesTime(wave.length / frameBytes, wave.spec.freq) + Stalled;
    Uint32 handed = 0;
    bool finished = false;
    {
        std::unique_lock lock(playback.mutex);
        while (!cutOff.load() && Clock::now() < deadline) {
            if (playback.changed.wait_for(lock, std::chrono::milliseconds(10), [&] { return playback.handedOver; })) {
                finished = true;
                break;
            }
            if (const Uint32 now = playback.handed.load(std::memory_order_relaxed); now != handed) {
                handed = now;
                deadline = std::max(deadline, Clock::now() + Stalled);
            }
        }
    }
    if (finished && !cutOff.load()) {
        // The last buffer has only been handed over: let it and the driver's own queue play out.
        std::this_thread::sleep_for(3 * FramesTime(got.samples, got.freq) + std::chrono::milliseconds(10));
    }
    // Stops the audio thread, so nothing reads playback or the wave after this.
    sdl->CloseAudioDevice(device);
    return finished ? PlayResult::Played : PlayResult::Stopped;
}

void ShutdownAudio() { StopAudio(); }

Clock::time_point LastFirstSamplesTime() {
    return Clock::time_point(Clock::duration(firstSamplesTicks.load(std::memory_order_relaxed)));
}

}  // namespace platform
