// cue_files_test.cpp: the wave file of every cue loads in SDL, is 16-bit PCM and short, and begins and
// ends in silence.
#include "asset_files.h"

#include <SDL.h>
#include <QDir>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/sound_cues.h"

using namespace asset_testing;

namespace {

struct Wave {
    int format = 0, channels = 0, rate = 0, bits = 0;
    std::vector<int16_t> samples;  // interleaved
};

// Walks the RIFF chunks; an unknown chunk before "data" is skipped as readers do.
Wave ParseWave(const QByteArray& b) {
    Wave w;
    if (b.size() < 12 || b.left(4) != "RIFF" || b.mid(8, 4) != "WAVE" || Le32(b, 4) + 8 != uint32_t(b.size())) return w;
    for (qsizetype at = 12; at + 8 <= b.size();) {
        const QByteArray id = b.mid(at, 4);
        const uint32_t len = Le32(b, at + 4);
        if (id == "fmt ") {
            w.format = Le16(b, at + 8);
            w.channels = Le16(b, at + 10);
            w.rate = int(Le32(b, at + 12));
            w.bits = Le16(b, at + 22);
        } else if (id == "data") {
            for (uint32_t i = 0; i + 1 < len && at + 8 + i + 1 < b.size(); i += 2)
                w.samples.push_back(int16_t(Le16(b, at + 8 + i)));
        }
        at += 8 + len + (len & 1);
    }
    return w;
}

struct Cue {
    QString file;
    double maxSeconds;
};

// The settle, heard after nearly every key press of Enter, must be the shortest; a cue new to the
// list fails to build here until it has its limit.
double MaxSeconds(game::SoundCue cue) {
    switch (cue) {
    case game::SoundCue::RowsRemoved: return 0.8;
    case game::SoundCue::PieceSettled: return 0.15;
    case game::SoundCue::RecordsShown: return 1.5;
    case game::SoundCue::GameOver: return 0.8;
    }
    return 0;
}

std::vector<Cue> AllCues() {
    std::vector<Cue> cues;
    for (const game::SoundCue cue : game::AllSoundCues)
        cues.push_back({QStringLiteral("sounds/%1.wav").arg(static_cast<int>(cue)), MaxSeconds(cue)});
    return cues;
}

const std::vector<Cue> Cues = AllCues();

// A cue taken off the list takes its file along: the package installs every file of the folder
// the list names, and nothing else.
TEST(Cues, TheSoundsFolderHoldsTheFileOfEachCueAndNoOther) {
    QStringList listed;
    for (const Cue& cue : Cues) listed << cue.file.mid(QStringLiteral("sounds/").size());
    listed.sort();
    const QStringList present =
        QDir(QStringLiteral(MORVANTA_RESOURCES_DIR "/sounds")).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(present.join(QLatin1Char(' ')).toStdString(), listed.join(QLatin1Char(' ')).toStdString());
}

TEST(Cues, AreSixteenBitPcmThatSdlLoads) {
    for (const Cue& cue : Cues) {
        SCOPED_TRACE(cue.file.toStdString());
        const QByteArray bytes = ReadResource(cue.file);
        const Wave w = ParseWave(bytes);
        EXPECT_EQ(w.format, 1) << "PCM";
        EXPECT_TRUE(w.channels == 1 || w.channels == 2);
        EXPECT_EQ(w.bits, 16);
        EXPECT_TRUE(w.rate == 22050 || w.rate == 44100) << w.rate;

        SDL_AudioSpec spec;
        Uint8* buf = nullptr;
        Uint32 len = 0;
        ASSERT_NE(SDL_LoadWAV_RW(SDL_RWFromConstMem(bytes.constData(), int(bytes.size())), 1, &spec, &buf, &len),
                  nullptr)
            << SDL_GetError();
        EXPECT_EQ(spec.format, AUDIO_S16LSB);
        EXPECT_EQ(spec.freq, w.rate);
        EXPECT_EQ(len, w.samples.size() * 2);
        SDL_FreeWAV(buf);
    }
}

TEST(Cues, AreShortAudibleAndFadedAtBothEnds) {
    for (const Cue& cue : Cues) {
        SCOPED_TRACE(cue.file.toStdString());
        const Wave w = ParseWave(ReadResource(cue.file));
        ASSERT_GT(w.channels, 0);
        ASSERT_GT(w.rate, 0);
        const size_t frames = w.samples.size() / size_t(w.channels);
        const double seconds = double(frames) / w.rate;
        EXPECT_LT(seconds, cue.maxSeconds);
        EXPECT_GT(seconds, 0.04);

        int peak = 0;
        for (int16_t s : w.samples) peak = std::max(peak, std::abs(int(s)));
        EXPECT_LT(peak, 26000) << "well below clipping";
        EXPECT_GT(peak, 6000) << "loud enough to hear";

        // The first and last millisecond stay near silence, and the very ends are silent: no click.
        const size_t edge = size_t(w.rate / 1000) * size_t(w.channels);
        for (size_t i = 0; i < edge; ++i) {
            ASSERT_LT(std::abs(int(w.samples[i])), 1000) << "start, sample " << i;
            ASSERT_LT(std::abs(int(w.samples[w.samples.size() - 1 - i])), 1000) << "end, sample " << i;
        }
        EXPECT_LT(std::abs(int(w.samples.front())), 40);
        EXPECT_LT(std::abs(int(w.samples.back())), 40);

        // No jump between neighbouring samples that a listener would hear as a click.
        int jump = 0;
        for (size_t i = size_t(w.channels); i < w.samples.size(); ++i)
            jump = std::max(jump, std::abs(int(w.samples[i]) - int(w.samples[i - size_t(w.channels)])));
        EXPECT_LT(jump, peak / 2);
    }
}

}  // namespace
