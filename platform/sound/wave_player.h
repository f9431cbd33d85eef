// wave_player.h: plays a wave file to its end through SDL2's audio subsystem, on the calling thread.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>

namespace platform {

// Stack that a thread calling PlayWaveFile needs, with a margin: the first play loads and starts
// the audio driver (ALSA parses its configuration there), which is the deepest part of the path.
inline constexpr std::size_t kAudioStackBytes = 64 * 1024;

// Plays the wave file at path (relative to the working folder) and returns once its last sample
// has had time to leave the device, or soon after cutOff turns true. The file is read afresh.
// False, silently, when the file cannot be read or no audio device opens.
// Calls must not overlap, nor overlap ShutdownAudio: the caller runs one playback at a time.
bool PlayWaveFile(const char* path, const std::atomic<bool>& cutOff);

// Closes the audio subsystem; the next PlayWaveFile opens it again. Not during a playback.
void ShutdownAudio();

// When the last playback handed its first samples to the device; for measurements.
std::chrono::steady_clock::time_point LastFirstSamplesTime();

}  // namespace platform
