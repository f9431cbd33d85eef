// wave_player.h: plays a wave file to its end through SDL2's audio subsystem, on the calling thread.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>

namespace platform {

// Stack for a thread that calls PlayWaveFile. The first play loads and starts the driver, the
// deepest part of the path: ALSA routed to a sound server used about 40 KiB and overflowed 32 KiB,
// PulseAudio and PipeWire about 32 KiB. A real card makes ALSA parse more configuration than we
// could measure, hence about three times the deepest use; untouched stack pages cost nothing.
inline constexpr std::size_t AudioStackBytes = 128 * 1024;

enum class PlayResult {
    Played,   // to its end
    Stopped,  // cut off, or the device stopped asking for samples
    BadFile,  // missing, not a regular file, larger than 16 MiB, or not a wave we can play
    NoAudio,  // the audio library or a device could not be opened
};

// Plays the wave file at path (relative to the working folder) and returns once its last sample
// has had time to leave the device, soon after cutOff turns true, or once the device has gone two
// seconds without asking for samples, and the cue's length and two seconds have passed. The file is
// read afresh.
// Reports nothing itself but one line on stderr, the first time in a run that no device opens;
// the sound library's own messages are kept off the terminal. The first call loads the library.
// Calls must not overlap, nor overlap ShutdownAudio: the caller runs one playback at a time.
PlayResult PlayWaveFile(const char* path, const std::atomic<bool>& cutOff);

// Closes the audio subsystem; the next PlayWaveFile opens it again. Not during a playback.
void ShutdownAudio();

// When the last playback handed its first samples to the device; for measurements.
std::chrono::steady_clock::time_point LastFirstSamplesTime();

}  // namespace platform
