// thread_start.cpp: pthread start with an explicit stack size.
#include "platform/thread_start.h"

#include <limits.h>
#include <pthread.h>
#include <unistd.h>

#include <new>

namespace platform {

namespace {

// Hands a body and its argument to a new detached pthread through a heap block. The block has to
// be on the heap because the caller's frame may be gone before the thread runs. Run copies it,
// frees it and then calls the body, so a long-running body holds no block. Ownership passes with a
// successful pthread_create; otherwise StartDetachedThread deletes it.
struct Start {
    ThreadBody body;
    void* arg;
};

void* Run(void* p) {
    const Start start = *static_cast<Start*>(p);
    delete static_cast<Start*>(p);
    start.body(start.arg);
    return nullptr;
}

std::size_t UsableStackSize(std::size_t wanted) {
    // PTHREAD_STACK_MIN is a run-time value on current glibc; below it pthread refuses the size.
    const long minimum = sysconf(_SC_THREAD_STACK_MIN);
    if (minimum > 0 && wanted < static_cast<std::size_t>(minimum)) wanted = static_cast<std::size_t>(minimum);
    const long page = sysconf(_SC_PAGESIZE);
    if (page > 0) {
        const std::size_t p = static_cast<std::size_t>(page);
        if (wanted > static_cast<std::size_t>(-1) - p) return wanted;
        // Some systems refuse a stack size that is not a multiple of the page: with 4096-byte
        // pages 10000 becomes 12288. The test above keeps this sum from wrapping.
        wanted = (wanted + p - 1) / p * p;
    }
    return wanted;
}

}  // namespace

bool StartDetachedThread(ThreadBody body, void* arg, std::size_t stackBytes) {
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return false;
    bool started = false;
    if (pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED) == 0 &&
        pthread_attr_setstacksize(&attr, UsableStackSize(stackBytes)) == 0) {
        if (Start* start = new (std::nothrow) Start{body, arg}) {
            pthread_t thread;
            started = pthread_create(&thread, &attr, Run, start) == 0;
            if (!started) delete start;
        }
    }
    pthread_attr_destroy(&attr);
    return started;
}

}  // namespace platform
