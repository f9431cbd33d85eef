// cues.h: the four sound cues, synthesised.
#pragma once

#include <cstdint>
#include <vector>

namespace assetgen {

constexpr int SampleRate = 22050;

std::vector<int16_t> RowsRemovedCue();  // 2.wav
std::vector<int16_t> SettledCue();      // 3.wav
std::vector<int16_t> RecordsCue();      // 4.wav
std::vector<int16_t> GameOverCue();     // 5.wav

}  // namespace assetgen
