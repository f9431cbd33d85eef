// alloc_test.cpp: no rules operation allocates. This binary replaces the global operator new to count.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <new>

#include "game/rules.h"
#include "tests/support/null_host.h"

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace game;

namespace {

// Keeps the results handed to the records, in storage of its own, so that the count stays ours.
class SilentHost final : public rules_testing::NullHost {
public:
    std::array<GameResult, 3> results{};
    int ended = 0;
    bool TryEnterRecord(const GameResult& result) override {
        if (ended < static_cast<int>(results.size())) results[ended] = result;
        ++ended;
        return false;
    }
};

}  // namespace

TEST(Allocation, AWholePlayedGameAllocatesNothing) {
    static SilentHost host;
    InstallHost(host);
    GameState = {};
    BeginSession(42, Difficulty::Normal);
    int gamesEnded = 0;

    const long before = allocations.load();
    SetDifficulty(Difficulty::Hard);
    StartNewGame();
    std::uint32_t s = 1;
    while (gamesEnded < 3) {
        s = s * 1103515245u + 12345u;
        const std::uint16_t key[] = {KeyLeft, KeyRight, KeyUp, KeyDown, KeySpace, KeyEnter};
        HandleGameKey(key[(s >> 16) % 6]);
        if (!GameState.Running) {
            ++gamesEnded;
            SetDifficulty(gamesEnded == 1 ? Difficulty::Easy : Difficulty::Normal);
        }
    }
    const long after = allocations.load();
    EXPECT_EQ(after - before, 0);
    // The count means something only if the games were played to their end, pieces settled, at
    // each difficulty in turn.
    ASSERT_EQ(host.ended, 3);
    const Difficulty played[] = {Difficulty::Hard, Difficulty::Easy, Difficulty::Normal};
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(host.results[n].Difficulty, played[n]) << "game " << n;
        EXPECT_GT(host.results[n].Blocks, 0) << "game " << n;
    }
}
