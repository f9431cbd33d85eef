// cues.h: sound cues, played one at a time on short-lived worker threads.
#pragma once

#include <atomic>
#include <cstddef>

namespace sound {

// True from the moment a cue is accepted until its worker has finished playing it.
extern std::atomic<bool> SoundBusy;

// The core of the main window's PlayCue: drops the cue when sound is off or a cue is playing,
// otherwise plays "<cue>.wav" from the working folder on a worker thread. Returns at once.
void RequestCue(bool soundOn, int cue);

// Body of a worker: plays the cue's wave file to its end, then releases SoundBusy.
void CueWorker(int cue);

// At program end: releases the audio device; a cue still playing is cut off.
void ShutdownSound();

// How a worker is started: false when no thread started. Tests put in one that fails.
using ThreadStart = bool (*)(void (*body)(void* arg), void* arg, std::size_t stackBytes);
// Installs start for the workers that follow and returns the one it replaces.
ThreadStart ReplaceThreadStart(ThreadStart start);

}  // namespace sound
