// thread_start.h: detached threads with a stack size of our choosing (std::thread cannot set one).
#pragma once

#include <cstddef>

namespace platform {

using ThreadBody = void (*)(void* arg);

// Starts body(arg) on a detached thread whose stack holds at least stackBytes; a size below the
// system's minimum is raised to it. False when no thread started; body then never runs.
bool StartDetachedThread(ThreadBody body, void* arg, std::size_t stackBytes);

}  // namespace platform
