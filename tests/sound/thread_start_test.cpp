// thread_start_test.cpp: detached threads get the stack they ask for, or report that none started.
#include "platform/thread_start.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

struct Seen {
    std::atomic<bool> ran{false};
    std::atomic<std::size_t> stackBytes{0};
};

void Record(void* arg) {
    auto& seen = *static_cast<Seen*>(arg);
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        std::size_t size = 0;
        pthread_attr_getstacksize(&attr, &size);
        seen.stackBytes.store(size);
        pthread_attr_destroy(&attr);
    }
    seen.ran.store(true);
}

bool WaitFor(const std::atomic<bool>& flag) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!flag.load()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(StartDetachedThread, GivesTheThreadAtLeastTheStackAskedFor) {
    for (std::size_t asked : {std::size_t{96 * 1024}, std::size_t{100000}, std::size_t{1024 * 1024}}) {
        SCOPED_TRACE(asked);
        Seen seen;
        ASSERT_TRUE(platform::StartDetachedThread(Record, &seen, asked));
        ASSERT_TRUE(WaitFor(seen.ran));
        EXPECT_GE(seen.stackBytes.load(), asked);
        // Not the default 8 MiB; ThreadSanitizer adds its own thread data (close to 1 MiB) to the size.
        EXPECT_LT(seen.stackBytes.load(), asked + 4 * 1024 * 1024) << "the size asked for was ignored";
    }
}

// pthread refuses sizes below its minimum (4096 bytes among them): those start with the minimum.
TEST(StartDetachedThread, RaisesATooSmallStackToTheMinimum) {
    Seen seen;
    ASSERT_TRUE(platform::StartDetachedThread(Record, &seen, 4096));
    ASSERT_TRUE(WaitFor(seen.ran));
    EXPECT_GE(seen.stackBytes.load(), static_cast<std::size_t>(sysconf(_SC_THREAD_STACK_MIN)));
}

TEST(StartDetachedThread, ReportsAThreadThatCannotStart) {
    Seen seen;
    // No process gets a stack of a petabyte.
    EXPECT_FALSE(platform::StartDetachedThread(Record, &seen, std::size_t{1} << 50));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(seen.ran.load());
}

}  // namespace
