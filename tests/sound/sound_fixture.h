// sound_fixture.h: a scratch working folder with hand-made wave files, and what the disk driver wrote.
#pragma once

#include "ui/sound/cues.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace sound_testing {

// The disk audio driver writes here, relative to the working folder (set in main).
inline constexpr const char* PlayedFile = "played.raw";

struct WaveFormat {
    int rate;
    int channels;
};
inline void PrintTo(const WaveFormat& f, std::ostream* os) { *os << f.rate << " Hz, " << f.channels << " ch"; }

// Distinct, never-zero 16-bit samples, so that they stand out from the driver's silence.
std::vector<std::int16_t> Samples(int seed, std::size_t count);

// Writes a 16-bit PCM wave file.
void WriteWave(const std::filesystem::path& file, WaveFormat format, const std::vector<std::int16_t>& samples);
// A wave of the given length in seconds, mono 8000 Hz.
std::vector<std::int16_t> WriteWaveOfSeconds(const std::filesystem::path& file, int seed, double seconds);
void WriteBytes(const std::filesystem::path& file, const std::string& bytes);
// The samples of a 16-bit PCM wave file; empty when it is not one.
std::vector<std::int16_t> ReadWaveSamples(const std::filesystem::path& file);

// Everything the disk driver wrote for the last opened device; empty when there is no file.
std::vector<std::int16_t> PlayedSamples();

// Whether the disk driver wrote exactly the wave's samples, with only silence around them.
testing::AssertionResult PlayedExactly(const std::vector<std::int16_t>& wave);

// Polls SoundBusy until it is false; false on timeout.
bool WaitUntilIdle(std::chrono::milliseconds limit = std::chrono::seconds(10));
// Polls until a worker has opened its device (the disk driver's file is there); false on timeout.
bool WaitUntilPlaying(std::chrono::milliseconds limit = std::chrono::seconds(10));

// Each test runs in a fresh working folder of its own and leaves no worker behind.
class SoundTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    const std::filesystem::path& Folder() const { return folder_; }

private:
    std::filesystem::path previous_;
    std::filesystem::path folder_;
};

}  // namespace sound_testing
