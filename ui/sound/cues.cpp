// cues.cpp: placeholder until playback lands; every cue is dropped.
#include "ui/sound/cues.h"

namespace sound {

std::atomic<bool> SoundBusy{false};

void RequestCue(bool, int) {}
void CueWorker(int) {}
void ShutdownSound() {}

}  // namespace sound
