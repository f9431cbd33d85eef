// sound_fixture.cpp: wave files written by hand and the disk driver's output read back.
#include "tests/sound/sound_fixture.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

namespace sound_testing {

namespace fs = std::filesystem;

// The same seed gives the same list, so a test can rebuild what it wrote. The top 12 bits of x are
// at most 4095, so magnitudes run from 1000 to 5095 and no sample is zero; PlayedExactly relies on
// that to find where the sound starts.
std::vector<std::int16_t> Samples(int seed, std::size_t count) {
    std::vector<std::int16_t> out(count);
    std::uint32_t x = 2654435761u * static_cast<std::uint32_t>(seed + 1);
    for (auto& s : out) {
        x = x * 1664525u + 1013904223u;
        s = static_cast<std::int16_t>(static_cast<int>(x >> 20) % 20000 + 1000);
        // The odd multiplier and odd increment flip the lowest bit at each step, so the signs
        // alternate.
        if (x & 1u) s = static_cast<std::int16_t>(-s);
    }
    return out;
}

namespace {

// Shifting the value out byte by byte gives the little-endian order of RIFF on a host of either
// byte order.
void Put32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
}
void Put16(std::string& s, std::uint16_t v) {
    s.push_back(static_cast<char>(v));
    s.push_back(static_cast<char>(v >> 8));
}

}  // namespace

// samples holds single values, interleaved when there are two channels, so its size is not the
// number of frames.
void WriteWave(const fs::path& file, WaveFormat format, const std::vector<std::int16_t>& samples) {
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::string w = "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36. With 400 samples dataBytes is 800, this field 836 and the file
    // 844 bytes long.
    Put32(w, 36 + dataBytes);
    w += "WAVEfmt ";
    Put32(w, 16);
    Put16(w, 1);
    Put16(w, static_cast<std::uint16_t>(format.channels));
    Put32(w, static_cast<std::uint32_t>(format.rate));
    Put32(w, static_cast<std::uint32_t>(format.rate * format.channels * 2));
    Put16(w, static_cast<std::uint16_t>(format.channels * 2));
    Put16(w, 16);
    w += "data";
    Put32(w, dataBytes);
    // The cast keeps the bit pattern: -1000 becomes 0xFC18 and is stored as 18 FC.
    for (std::int16_t s : samples) Put16(w, static_cast<std::uint16_t>(s));
    WriteBytes(file, w);
}

std::vector<std::int16_t> WriteWaveOfSeconds(const fs::path& file, int seed, double seconds) {
    auto samples = Samples(seed, static_cast<std::size_t>(8000 * seconds));
    WriteWave(file, {8000, 1}, samples);
    return samples;
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::vector<std::int16_t> ReadWaveSamples(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string w{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto u32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<std::uint8_t>(w[at]) | static_cast<std::uint8_t>(w[at + 1]) << 8 |
                                          static_cast<std::uint8_t>(w[at + 2]) << 16 |
                                          static_cast<std::uint32_t>(static_cast<std::uint8_t>(w[at + 3])) << 24);
    };
    std::vector<std::int16_t> out;
    if (w.size() < 12 || w.compare(0, 4, "RIFF") != 0 || w.compare(8, 4, "WAVE") != 0) return out;
    // Chunks before the data, the format among them, are stepped over unread. The condition keeps
    // the 8-byte chunk header inside the file before u32 reads its size.
    for (std::size_t at = 12; at + 8 <= w.size();) {
        const std::uint32_t size = u32(at + 4);
        if (w.compare(at, 4, "data") == 0) {
            // A data size larger than the file is cut to what is there, and the inner loop drops
            // an odd last byte.
            const std::size_t end = std::min<std::size_t>(w.size(), at + 8 + size);
            for (std::size_t i = at + 8; i + 1 < end; i += 2)
                out.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(w[i]) |
                                                        static_cast<std::uint8_t>(w[i + 1]) << 8));
            break;
        }
        // Chunks are padded to an even length that their size field leaves out: one of 5 bytes
        // moves on by 14.
        at += 8 + size + (size & 1u);
    }
    return out;
}

// The driver's file is raw samples without a header. The path is relative, so this must run while
// the test's folder is current.
std::vector<std::int16_t> PlayedSamples() {
    std::ifstream in(PlayedFile, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::int16_t> out(bytes.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                           static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8);
    return out;
}

// Zeros are skipped at the start of both sides, then the rest is compared one to one. A wave of 0,
// 0, 5, -7 matches played 0, 0, 0, 5, -7, 0: from is 2, start is 3, and the last zero counts as
// silence. Sample numbers in the failure messages count from the first non-zero sample.
testing::AssertionResult PlayedExactly(const std::vector<std::int16_t>& wave) {
    // Silence at the wave's start cannot be told from the driver's own.
    std::size_t from = 0;
    while (from < wave.size() && wave[from] == 0) ++from;
    const std::vector<std::int16_t> expected(wave.begin() + static_cast<std::ptrdiff_t>(from), wave.end());
    const auto played = PlayedSamples();
    std::size_t start = 0;
    while (start < played.size() && played[start] == 0) ++start;
    // start never passes played.size(), so the subtraction cannot wrap; a recording of pure
    // silence leaves 0.
    if (played.size() - start < expected.size())
        return testing::AssertionFailure() << "played " << played.size() - start
                                           << " samples after the leading silence, the wave has " << expected.size();
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (played[start + i] != expected[i])
            return testing::AssertionFailure()
                   << "sample " << i << " played as " << played[start + i] << ", the wave has " << expected[i];
    for (std::size_t i = start + expected.size(); i < played.size(); ++i)
        if (played[i] != 0) return testing::AssertionFailure() << "sound after the wave's end at sample " << i - start;
    return testing::AssertionSuccess();
}

// The flag is read before the clock, so an idle player gives true even with a limit of zero.
bool WaitUntilIdle(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (sound::SoundBusy.load()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Only the file's existence counts, so a file left by an earlier play in the same folder satisfies
// this at once.
bool WaitUntilPlaying(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!fs::exists(PlayedFile)) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void SoundTest::SetUp() {
    // The working folder belongs to the whole process, so a worker still running from before would
    // have its relative paths moved under it.
    ASSERT_TRUE(WaitUntilIdle());
    previous_ = fs::current_path();
    std::string pattern = (fs::temp_directory_path() / "morvanta-sound-XXXXXX").string();
    // mkdtemp replaces the six X's in place, which is why it gets the string's own buffer and
    // folder_ is set afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    fs::current_path(folder_);
}

void SoundTest::TearDown() {
    // A timeout is reported without leaving the function, so the folder is still restored and
    // removed.
    EXPECT_TRUE(WaitUntilIdle()) << "a worker still held SoundBusy at the end of the test";
    // Leaving the folder comes before deleting it, or the process would be left in a directory
    // that no longer exists.
    fs::current_path(previous_);
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

}  // namespace sound_testing
