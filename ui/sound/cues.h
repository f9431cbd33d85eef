// cues.h: sound cues, played one at a time on short-lived worker threads.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>

namespace sound {

// True from the moment a cue is accepted until its worker has finished playing it.
extern std::atomic<bool> SoundBusy;

// The core of the main window's PlayCue: drops the cue when sound is off or a cue is playing,
// otherwise plays "<cue>.wav" from the working folder on a worker thread. Returns at once.
// After the audio library or device failed to open, cues are dropped for a minute; the first
// cue after that tries again.
void RequestCue(bool soundOn, int cue);

// At program end: cuts off a cue still playing and closes the audio library. False when a worker
// was still inside the library after a second: the library is then left as it is under it.
bool ShutdownSound();

// True while a worker that ShutdownSound gave up on still runs. The process must then end
// without the libraries' own teardown (std::_Exit), which would run under that worker.
bool WorkerLeftInAudio();

// For tests only: how a worker is started, false when no thread started. Tests put in one
// that fails or counts.
using ThreadStart = bool (*)(void (*body)(void* arg), void* arg, std::size_t stackBytes);
// Installs start for the workers that follow and returns the one it replaces.
ThreadStart ReplaceThreadStart(ThreadStart start);

// For tests only: the clock that times the pause after a failed open. Tests put in one they
// move by hand.
using Now = std::chrono::steady_clock::time_point (*)();
Now ReplaceClock(Now clock);

}  // namespace sound
