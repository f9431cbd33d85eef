// no_device_run.cpp: plays the cue files named on the command line one after another, each with a
// fresh start of the audio subsystem as the game makes after a failure, and prints each result.
// no_device.sh runs it where no sound device exists and reads what reached stderr.
#include <atomic>
#include <clocale>
#include <cstdio>

#include "platform/sound/wave_player.h"

int main(int argc, char** argv) {
    // The player's locale, as Qt sets it at the game's start.
    std::setlocale(LC_ALL, "");
    const std::atomic<bool> never{false};
    for (int i = 1; i < argc; ++i) {
        const platform::PlayResult result = platform::PlayWaveFile(argv[i], never);
        std::printf("%s\n", result == platform::PlayResult::NoAudio   ? "no-audio"
                            : result == platform::PlayResult::Played  ? "played"
                            : result == platform::PlayResult::BadFile ? "bad-file"
                                                                      : "stopped");
        platform::ShutdownAudio();
    }
    return 0;
}
