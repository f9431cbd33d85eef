// host_test.cpp: the rules without a host fail loudly instead of crashing somewhere inside.
#include <gtest/gtest.h>

#include "game/rules.h"

TEST(HostDeathTest, ARulesOperationWithoutAHostStopsWithAMessage) {
#ifdef NDEBUG
    GTEST_SKIP() << "only debug builds check for the host";
#else
    // A fresh process, so that no host installed by another test in this binary is seen.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    game::GameState = {};
    game::BeginSession(0, game::Difficulty::Normal);
    EXPECT_DEATH(game::StartNewGame(), "no host installed");
#endif
}
