// The heap count beside threads that end on their own. A detached thread frees its stack as it ends,
// after the checkers have seen its end; when the C library's cache of free stacks then grows past its
// bound (40 MiB), the library frees the thread data of older stacks on that thread, and the heap
// hooks run there.
#include "tests/support/control/allocation_counter.h"
#include "tests/support/watchdog.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <string>
#include <vector>

namespace {

constexpr size_t kCachedStackBytes = size_t(8) << 20;
constexpr int kCachedStacks = 6;  // past the cache's bound once all have ended
// A size no other thread of the tests uses, so the detached thread takes no stack from the cache.
constexpr size_t kDetachedStackBytes = size_t(24) << 20;

pthread_t startThread(size_t stackBytes, void* (*entry)(void*), void* argument, bool detached) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, stackBytes);
    pthread_attr_setdetachstate(&attributes, detached ? PTHREAD_CREATE_DETACHED : PTHREAD_CREATE_JOINABLE);
    pthread_t thread{};
    EXPECT_EQ(pthread_create(&thread, &attributes, entry, argument), 0);
    pthread_attr_destroy(&attributes);
    return thread;
}

void* waitForStart(void* start) {
    static_cast<std::shared_future<void>*>(start)->wait();
    return nullptr;
}

void* tellOwnId(void* id) {
    static_cast<std::atomic<pid_t>*>(id)->store(pid_t(syscall(SYS_gettid)));
    return nullptr;
}

bool taskGone(pid_t id) {
    struct stat entry {};
    return stat(("/proc/self/task/" + std::to_string(id)).c_str(), &entry) != 0;
}

}  // namespace

TEST(HeapCountThreads, TheEndOfADetachedThreadThatTrimsTheStackCacheIsCountedThrough) {
    // Stacks used at once are distinct; joined, they fill the cache to its bound.
    std::promise<void> go;
    std::shared_future<void> start = go.get_future().share();
    std::vector<pthread_t> fillers;
    for (int i = 0; i < kCachedStacks; ++i) {
        fillers.push_back(startThread(kCachedStackBytes, waitForStart, &start, false));
    }
    go.set_value();
    for (pthread_t filler : fillers) {
        pthread_join(filler, nullptr);
    }

    std::atomic<pid_t> detached{0};
    startThread(kDetachedStackBytes, tellOwnId, &detached, true);
    const testsupport::Stopwatch watch;
    while ((detached == 0 || !taskGone(detached)) && watch.seconds() < testsupport::kWatchdogSeconds) {
        sched_yield();
    }
    ASSERT_NE(detached.load(), 0) << "the detached thread never ran";
    EXPECT_TRUE(taskGone(detached)) << "the detached thread never ended";

    const testsupport::AllocationMark mark;
    const std::vector<int> counted(1);
    EXPECT_EQ(mark.allocationsSince(), 1) << "the count goes on after the end";
}
