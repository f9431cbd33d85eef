// random_play_test.cpp: long random games keep every invariant of the state after every key.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/rules.h"
#include "tests/support/null_host.h"
#include "tests/support/recording_host.h"

using namespace game;

namespace {

// Counts the games that ended without a record.
class CountingHost final : public rules_testing::NullHost {
public:
    void ShowNotice(const char*) override { ++gamesOver; }
    int gamesOver = 0;
};

// A fixed stream of keys independent of the game's own generator.
std::uint32_t NextKeyChoice(std::uint32_t& s) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

}  // namespace

class RandomPlay : public ::testing::TestWithParam<int> {};

TEST_P(RandomPlay, InvariantsHoldAfterEveryKey) {
    const int size = GetParam();
    // Game keys and a few that are not (0, 'A', F1, Escape); Enter comes separately.
    const std::uint16_t keys[] = {KeyLeft, KeyRight, KeyUp, KeyDown, KeySpace, KeyDown, 0, 65, 112, 27};
    long keysSent = 0;
    for (std::uint32_t seed : {0u, 1u, 977u, 0xdeadbeefu}) {
        CountingHost host;
        InstallHost(host);
        GameState = {};
        BeginSession(seed, DifficultyOfPieceSize(size));
        StartNewGame();
        long placed = 0, bonus = 0;
        std::uint32_t chooser = seed * 2654435761u + size;
        for (int n = 0; n < 100000; ++n) {
            if (!GameState.Running) {
                StartNewGame();
                placed = bonus = 0;
            }
            // Enter rarely, so that pieces wander and rows get filled.
            const std::uint32_t r = NextKeyChoice(chooser) % 64;
            const std::uint16_t key = r < 4 ? std::uint16_t{KeyEnter} : keys[r % 10];
            const int linesBefore = GameState.Lines;
            const int blocksBefore = GameState.Blocks;
            HandleGameKey(key);
            ++keysSent;
            if (GameState.Blocks != blocksBefore) {
                ++placed;
                const int rows = GameState.Lines - linesBefore;
                bonus += 13 * rows * (rows + 1) / 2;
            }

            int settled = 0;
            for (int x = 0; x < WellColumns; ++x)
                for (int y = 0; y < WellRows; ++y) {
                    ASSERT_GE(Well[x][y], 0);
                    ASSERT_LE(Well[x][y], 9);
                    settled += Well[x][y] != 0;
                }
            ASSERT_EQ(GameState.Blocks, size * placed);
            ASSERT_EQ(settled, GameState.Blocks - WellColumns * GameState.Lines);
            ASSERT_EQ(GameState.Points, placed + bonus);
            ASSERT_EQ(rules_testing::CountCells(CurrentPiece.shape, CurrentPiece.width, CurrentPiece.height), size);
            if (GameState.Running) {
                ASSERT_TRUE(PieceFits(CurrentPiece.x, CurrentPiece.y)) << "after key " << n;
            }
        }
        EXPECT_GT(host.gamesOver, 0) << "the random play should lose some games";
    }
    EXPECT_GE(keysSent, 400000);
}

INSTANTIATE_TEST_SUITE_P(AllSizes, RandomPlay, ::testing::Values(4, 5, 6));
