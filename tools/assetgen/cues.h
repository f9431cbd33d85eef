// cues.h: the sound cues of the game's list, synthesised.
#pragma once

#include <cstdint>
#include <vector>

#include "game/sound_cues.h"

namespace assetgen {

constexpr int SampleRate = 22050;

std::vector<int16_t> RowsRemovedCue();  // 2.wav
std::vector<int16_t> SettledCue();      // 3.wav
std::vector<int16_t> RecordsCue();      // 4.wav
std::vector<int16_t> GameOverCue();     // 5.wav

// The sound of cue, one of the above; a cue that has none yet fails the build here (or, without
// warnings as errors, comes back empty and the generator fails).
std::vector<int16_t> CueSamples(game::SoundCue cue);

}  // namespace assetgen
