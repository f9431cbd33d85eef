// sound_main.cpp: every sound test plays through SDL's disk driver, never to a real device.
#include "ui/sound/cues.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/sound/sound_fixture.h"

int main(int argc, char** argv) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", sound_testing::PlayedFile, 1);
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    sound::ShutdownSound();
    return result;
}
