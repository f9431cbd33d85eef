// cues.h: the four sound cues, synthesised.
#pragma once

#include <cstdint>
#include <vector>

namespace assetgen {

constexpr int kSampleRate = 22050;

std::vector<int16_t> rowsRemovedCue(); // 2.wav
std::vector<int16_t> settledCue();     // 3.wav
std::vector<int16_t> recordsCue();     // 4.wav
std::vector<int16_t> gameOverCue();    // 5.wav

} // namespace assetgen
