// cues_test.cpp: accepting, dropping and playing cues through the disk audio driver.
#include "ui/sound/cues.h"

#include "platform/thread_start.h"
#include "tests/sound/sound_fixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>

namespace sound_testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

bool FailToStart(void (*)(void*), void*, std::size_t) { return false; }

std::atomic<int> workersStarted{0};
bool CountingStart(void (*body)(void*), void* arg, std::size_t stackBytes) {
    ++workersStarted;
    return platform::StartDetachedThread(body, arg, stackBytes);
}

// Counts the workers started while it lives: a cue that gets none can never play, however long
// a test would wait for it.
class CountedStarts {
public:
    CountedStarts() : previous_(sound::ReplaceThreadStart(CountingStart)) { workersStarted = 0; }
    ~CountedStarts() { sound::ReplaceThreadStart(previous_); }

private:
    sound::ThreadStart previous_;
};

class CuePlayback : public SoundTest, public testing::WithParamInterface<WaveFormat> {};

// Guards: the worker plays the file's own samples, synchronously, and only then frees the slot.
TEST_P(CuePlayback, PlaysTheWaveToItsEndThenReleasesSoundBusy) {
    const WaveFormat format = GetParam();
    const auto samples = Samples(7, static_cast<std::size_t>(format.rate * format.channels / 5));  // 0.2 s
    WriteWave("3.wav", format, samples);

    const auto asked = Clock::now();
    sound::RequestCue(true, 3);
    EXPECT_TRUE(sound::SoundBusy.load());
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_GE(Clock::now() - asked, 200ms) << "SoundBusy was released before the sound could have ended";
    EXPECT_TRUE(PlayedExactly(samples));
}

INSTANTIATE_TEST_SUITE_P(Formats, CuePlayback,
                         testing::Values(WaveFormat{8000, 1}, WaveFormat{22050, 2}, WaveFormat{44100, 1}),
                         [](const auto& format) {
                             return std::to_string(format.param.rate) + "Hz" + std::to_string(format.param.channels) +
                                    "ch";
                         });

using Cues = SoundTest;

// Guards against caching: a file changed between two cues plays as it is now.
TEST_F(Cues, ReadsTheFileAfreshAtEveryPlay) {
    WriteWaveOfSeconds("2.wav", 1, 0.1);
    sound::RequestCue(true, 2);
    ASSERT_TRUE(WaitUntilIdle());

    const auto changed = WriteWaveOfSeconds("2.wav", 2, 0.1);
    sound::RequestCue(true, 2);
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_TRUE(PlayedExactly(changed));
}

TEST_F(Cues, SwitchedOffPlaysNothing) {
    WriteWaveOfSeconds("5.wav", 1, 0.1);
    const CountedStarts counted;
    sound::RequestCue(false, 5);
    EXPECT_FALSE(sound::SoundBusy.load());
    EXPECT_EQ(workersStarted.load(), 0) << "a worker was started with the sound switched off";
    EXPECT_FALSE(fs::exists(PlayedFile));
}

// Guards: a second request while one plays is dropped, not queued behind it.
TEST_F(Cues, RequestWhilePlayingIsDropped) {
    const auto first = WriteWaveOfSeconds("2.wav", 1, 0.4);
    WriteWaveOfSeconds("3.wav", 2, 0.1);
    const CountedStarts counted;
    sound::RequestCue(true, 2);
    ASSERT_TRUE(WaitUntilPlaying());
    ASSERT_TRUE(sound::SoundBusy.load());
    sound::RequestCue(true, 3);
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_EQ(workersStarted.load(), 1) << "cue 3 got a worker of its own";
    EXPECT_TRUE(PlayedExactly(first)) << "cue 3 played after cue 2";

    // The slot is free again: the next request plays.
    const auto next = WriteWaveOfSeconds("3.wav", 3, 0.1);
    sound::RequestCue(true, 3);
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_TRUE(PlayedExactly(next));
}

TEST_F(Cues, SwitchingOffDuringPlaybackLetsItFinishAndDropsTheNext) {
    const auto playing = WriteWaveOfSeconds("2.wav", 1, 0.4);
    WriteWaveOfSeconds("5.wav", 2, 0.1);
    const CountedStarts counted;
    sound::RequestCue(true, 2);
    ASSERT_TRUE(WaitUntilPlaying());
    sound::RequestCue(false, 5);
    EXPECT_TRUE(sound::SoundBusy.load()) << "switching off stopped the cue that was playing";
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_TRUE(PlayedExactly(playing));

    fs::remove(PlayedFile);
    sound::RequestCue(false, 5);
    EXPECT_FALSE(sound::SoundBusy.load());
    EXPECT_EQ(workersStarted.load(), 1) << "a cue asked with the sound off got a worker";
    EXPECT_FALSE(fs::exists(PlayedFile));
}

// A file the game cannot play is silent: the slot comes back and later cues still play.
TEST_F(Cues, MissingOrBrokenFilesAreSilentAndHarmless) {
    const struct {
        const char* what;
        std::string bytes;  // empty: no file at all
    } cases[] = {
        {"missing", ""},
        {"not a wave", std::string("this is not a wave file at all, only text\n")},
        {"header cut short", std::string("RIFF\x24\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00", 22)},
        {"unknown encoding", std::string("RIFF\x2c\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x99\x09\x01\x00\x40\x1f\x00\x00"
                                         "\x80\x3e\x00\x00\x02\x00\x10\x00"
                                         "data\x08\x00\x00\x00\x01\x02\x03\x04\x05\x06\x07\x08",
                                         52)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove("4.wav");
        if (!c.bytes.empty()) WriteBytes("4.wav", c.bytes);
        sound::RequestCue(true, 4);
        EXPECT_TRUE(WaitUntilIdle());
    }
    const auto good = WriteWaveOfSeconds("4.wav", 5, 0.1);
    sound::RequestCue(true, 4);
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_TRUE(PlayedExactly(good));
}

// A clock the tests move by hand, for the pause after a failed open.
std::atomic<Clock::rep> fakeTicks{Clock::now().time_since_epoch().count()};
Clock::time_point FakeNow() { return Clock::time_point(Clock::duration(fakeTicks.load())); }
void Advance(Clock::duration by) { fakeTicks.fetch_add(by.count()); }

// Guards the terminal of a player without a sound server: after a failed open the cues rest for a
// minute, without a worker and so without the driver's complaints, and then try once more.
TEST_F(Cues, AfterAFailedOpenCuesRestForAMinute) {
    const struct {
        const char* what;
        const char* driver;
        const char* output;  // where the disk driver writes
    } cases[] = {
        {"no audio driver", "no-such-driver", PlayedFile},
        {"the device does not open", "disk", "no-such-folder/played.raw"},
    };
    const auto realClock = sound::ReplaceClock(FakeNow);
    const CountedStarts counted;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteWaveOfSeconds("2.wav", 1, 0.1);
        sound::ShutdownSound();  // the driver is chosen when the library starts
        setenv("SDL_AUDIODRIVER", c.driver, 1);
        setenv("SDL_DISKAUDIOFILE", c.output, 1);
        sound::RequestCue(true, 2);
        EXPECT_TRUE(WaitUntilIdle());
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", PlayedFile, 1);
        EXPECT_FALSE(fs::exists(PlayedFile));

        workersStarted = 0;
        Advance(59s);
        sound::RequestCue(true, 2);
        EXPECT_FALSE(sound::SoundBusy.load());
        EXPECT_EQ(workersStarted.load(), 0) << "a cue tried the audio again within the minute";

        Advance(1s);
        const auto samples = WriteWaveOfSeconds("2.wav", 2, 0.1);
        sound::RequestCue(true, 2);
        ASSERT_TRUE(WaitUntilIdle());
        EXPECT_EQ(workersStarted.load(), 1);
        EXPECT_TRUE(PlayedExactly(samples));
        fs::remove(PlayedFile);
    }
    sound::ReplaceClock(realClock);
}

// Guards the cue slot: a cue name that is a FIFO, a folder or a huge file must neither hold the
// worker (every later cue would be dropped) nor be played.
TEST_F(Cues, CueFilesThatAreNotPlainWavesReleaseTheWorkerAtOnce) {
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    const int writer = open("fifo", O_RDWR);  // a writer that never writes: a read would wait for ever
    ASSERT_GE(writer, 0);
    fs::create_directory("folder");
    {
        // A valid header in front of 17 MiB of samples, most of it a hole in the file.
        std::string header(
            "RIFF\xff\xff\x0f\x01WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x40\x1f\x00\x00"
            "\x80\x3e\x00\x00\x02\x00\x10\x00"
            "data\xd0\xff\x0f\x01",
            44);
        WriteBytes("huge", header);
        fs::resize_file("huge", 17 * 1024 * 1024);
    }
    for (const char* target : {"fifo", "folder", "huge"}) {
        SCOPED_TRACE(target);
        fs::remove("4.wav");
        fs::create_symlink(target, "4.wav");
        // The FIFO would hold a worker that read it for ever, the others for as long as they read.
        sound::RequestCue(true, 4);
        EXPECT_TRUE(WaitUntilIdle());
        EXPECT_FALSE(fs::exists(PlayedFile));
    }
    close(writer);
    fs::remove("4.wav");
    const auto good = WriteWaveOfSeconds("4.wav", 5, 0.1);
    sound::RequestCue(true, 4);
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_TRUE(PlayedExactly(good));
}

TEST_F(Cues, FailedThreadStartReleasesSoundBusy) {
    WriteWaveOfSeconds("3.wav", 1, 0.1);
    const auto real = sound::ReplaceThreadStart(FailToStart);
    sound::RequestCue(true, 3);
    sound::ReplaceThreadStart(real);
    EXPECT_FALSE(sound::SoundBusy.load());
    EXPECT_FALSE(fs::exists(PlayedFile));

    const auto samples = WriteWaveOfSeconds("3.wav", 2, 0.1);
    sound::RequestCue(true, 3);
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_TRUE(PlayedExactly(samples));
}

// Guards the user-interface thread: neither the accepted request nor those dropped during a long
// cue wait for the sound. The disk driver writes in real time, so while less than the cue has been
// written it still plays: every request returned before it ended.
TEST_F(Cues, RequestsReturnAtOnceWhileALongCuePlays) {
    const auto longCue = WriteWaveOfSeconds("2.wav", 1, 10.0);
    const CountedStarts counted;
    sound::RequestCue(true, 2);
    ASSERT_TRUE(WaitUntilPlaying());
    for (int i = 0; i < 20; ++i) {
        sound::RequestCue(true, 3);
        sound::RequestCue(false, 5);
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(sound::SoundBusy.load());
    EXPECT_EQ(workersStarted.load(), 1) << "a request during the cue got a worker of its own";
    EXPECT_LT(PlayedSamples().size(), longCue.size()) << "the requests returned only after the cue had ended";
    sound::ShutdownSound();  // cuts the cue off
}

// Guards: the game must still end on Ctrl+C and on the session's SIGTERM once the audio is up.
TEST_F(Cues, PlayingLeavesTheSignalHandlersAlone) {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    WriteWaveOfSeconds("3.wav", 1, 0.05);
    sound::RequestCue(true, 3);
    ASSERT_TRUE(WaitUntilIdle());
    struct sigaction now {};
    sigaction(SIGINT, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
    sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

TEST_F(Cues, ShutdownCutsOffAPlayingCueAndSoundWorksAfterwards) {
    // Long enough that a shutdown on a loaded machine still comes well before its end.
    const auto longCue = WriteWaveOfSeconds("5.wav", 1, 10.0);
    sound::RequestCue(true, 5);
    ASSERT_TRUE(WaitUntilPlaying());
    sound::ShutdownSound();
    EXPECT_FALSE(sound::SoundBusy.load());
    // The disk driver writes in real time: less than the cue means it was cut off.
    EXPECT_LT(PlayedSamples().size(), longCue.size()) << "shutdown waited for the cue to end";

    const auto samples = WriteWaveOfSeconds("5.wav", 2, 0.1);
    sound::RequestCue(true, 5);
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_TRUE(PlayedExactly(samples));
}

// Guards the end of the program: a worker stuck inside the audio library (here the disk driver
// opening a FIFO nobody reads) outlives the shutdown's wait. The library must stay as it is under
// it, so that the worker can still finish, and the program learns that it must skip the teardown.
TEST_F(Cues, ShutdownLeavesAStuckWorkerItsAudioLibrary) {
    ASSERT_EQ(mkfifo("device.fifo", 0600), 0);
    WriteWaveOfSeconds("3.wav", 1, 0.2);
    setenv("SDL_DISKAUDIOFILE", "device.fifo", 1);
    // No wait for the worker: it goes on to open the device whatever the cut-off says, and that
    // open waits for a reader of the FIFO, so the shutdown always finds it stuck.
    sound::RequestCue(true, 3);
    // The shutdown must give up on the worker rather than wait for it; the ceiling is generous, and
    // should it be reached the FIFO below still frees the worker and so the shutdown.
    auto shutdown = std::async(std::launch::async, sound::ShutdownSound);
    const bool gaveUp = shutdown.wait_for(30s) == std::future_status::ready;
    EXPECT_TRUE(gaveUp) << "shutdown waited for the stuck worker";
    if (gaveUp) {
        EXPECT_FALSE(shutdown.get());
        EXPECT_TRUE(sound::WorkerLeftInAudio());
    }

    // Let the driver's open go through; the cut-off ends the playback and the device is closed.
    const int reader = open("device.fifo", O_RDONLY);
    ASSERT_GE(reader, 0);
    char buffer[4096];
    while (read(reader, buffer, sizeof buffer) > 0) {
    }
    close(reader);
    if (!gaveUp) shutdown.wait();
    setenv("SDL_DISKAUDIOFILE", PlayedFile, 1);
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_FALSE(sound::WorkerLeftInAudio());

    const auto samples = WriteWaveOfSeconds("3.wav", 2, 0.1);
    sound::RequestCue(true, 3);
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_TRUE(PlayedExactly(samples));
}

// Guards a loaded machine: a driver that asks for samples more slowly than they play (here the disk
// driver waiting 120 ms before each buffer of 16 ms) still plays the cue to its end, although that
// takes longer than the cue's length and the two seconds allowed to a device that stops asking.
TEST_F(Cues, ASlowDevicePlaysTheCueToItsEnd) {
    const auto samples = WriteWaveOfSeconds("3.wav", 4, 0.4);
    setenv("SDL_DISKAUDIODELAY", "120", 1);
    const auto asked = Clock::now();
    sound::RequestCue(true, 3);
    const bool idle = WaitUntilIdle(30s);
    unsetenv("SDL_DISKAUDIODELAY");
    ASSERT_TRUE(idle);
    EXPECT_GT(Clock::now() - asked, 2400ms) << "the driver did not take longer than the cue and two seconds";
    EXPECT_TRUE(PlayedExactly(samples));
}

// Guards the cues that ship with the game: each is a file that this playback path plays in full.
class ShippedCue : public SoundTest, public testing::WithParamInterface<int> {};

TEST_P(ShippedCue, PlaysInFull) {
    const std::string name = std::to_string(GetParam()) + ".wav";
    fs::copy_file(fs::path(MORVANTA_SHIPPED_SOUNDS) / name, name);
    const auto samples = ReadWaveSamples(name);
    ASSERT_FALSE(samples.empty()) << name << " is not a 16-bit PCM wave file";
    sound::RequestCue(true, GetParam());
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_TRUE(PlayedExactly(samples));
}

INSTANTIATE_TEST_SUITE_P(Cues, ShippedCue, testing::Values(2, 3, 4, 5));

}  // namespace
}  // namespace sound_testing
