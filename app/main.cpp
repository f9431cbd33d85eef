// main.cpp: the program entry.
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "app/startup.h"
#include "platform/application.h"
#include "ui/sound/cues.h"

int main(int argc, char** argv) {
    // A file-size limit must fail a write with EFBIG, which a save reports, not kill the game;
    // first of all, as the libraries may write files while they start.
    std::signal(SIGXFSZ, SIG_IGN);
    platform::Application application(argc, argv);
    const int code = app::RunMorvanta(application);
    // A cue worker stuck in the audio driver: the libraries' teardown at exit would run under it.
    if (sound::WorkerLeftInAudio()) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}
