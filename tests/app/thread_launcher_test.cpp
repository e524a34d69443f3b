// Thread start and the launcher: posts run one at a time and in order, a detached start is left alone,
// every thread gets the 16 MiB stack, and main's OPC UA placeholder only clears its flag.
#include "app/thread_launcher.h"
#include "app/thread_hooks.h"
#include "platform/program_log.h"
#include "tests/app/worker_fixture.h"

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// What the workers of one test did, in order.
struct Events {
    std::mutex mutex;
    std::vector<std::string> seen;
    Clock::time_point firstStarted;

    void add(const std::string& event) {
        std::lock_guard<std::mutex> lock(mutex);
        seen.push_back(event);
    }
};
Events* g_launcher_events = nullptr;
std::promise<void>* g_launcher_done = nullptr;

void* slowFirstWorker(void*) {
    g_launcher_events->firstStarted = Clock::now();
    g_launcher_events->add("first started");
    std::this_thread::sleep_for(milliseconds(300));
    g_launcher_events->add("first ended");
    return nullptr;
}

void* secondWorker(void*) {
    g_launcher_events->add("second");
    g_launcher_done->set_value();
    return nullptr;
}

TEST(ThreadLauncher, TwoPostsInARowRunOneAfterTheOther) {
    workertest::ensureLauncher();
    Events events;
    std::promise<void> done;
    g_launcher_events = &events;
    g_launcher_done = &done;

    ASSERT_TRUE(requestThread(slowFirstWorker, nullptr, false));
    ASSERT_TRUE(requestThread(secondWorker, nullptr, false));
    const Clock::time_point secondReturned = Clock::now();
    done.get_future().wait();

    EXPECT_GE(secondReturned - events.firstStarted, milliseconds(300));
    EXPECT_EQ(events.seen, (std::vector<std::string>{"first started", "first ended", "second"}));
    workertest::joinLastWorker();
}

// Detached: it owns its copy of the future, since nobody waits for its end.
void* waitForRelease(void* argument) {
    std::unique_ptr<std::shared_future<void>> released(static_cast<std::shared_future<void>*>(argument));
    released->wait();
    return nullptr;
}

void* signalStarted(void* argument) {
    static_cast<std::promise<void>*>(argument)->set_value();
    return nullptr;
}

TEST(ThreadLauncher, ADetachedStartIsNeverJoined) {
    std::promise<void> release;
    ASSERT_TRUE(
        startThread(waitForRelease, new std::shared_future<void>(release.get_future().share()), true));
    EXPECT_FALSE(g_last_thread_joinable);

    // Were the detached thread joined, this start would wait for the release, which comes only after.
    std::promise<void> started;
    ASSERT_TRUE(startThread(signalStarted, &started, false));
    started.get_future().wait();
    EXPECT_TRUE(g_last_thread_joinable);
    release.set_value();
    workertest::joinLastWorker();
}

void* measureStack(void* argument) {
    pthread_attr_t attributes;
    size_t size = 0;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
        pthread_attr_getstacksize(&attributes, &size);
        pthread_attr_destroy(&attributes);
    }
    static_cast<std::promise<size_t>*>(argument)->set_value(size);
    return nullptr;
}

TEST(ThreadLauncher, EveryThreadHasASixteenMebibyteStack) {
    workertest::ensureLauncher();
    std::promise<size_t> stack;
    ASSERT_TRUE(requestThread(measureStack, &stack, false));
    EXPECT_GE(stack.get_future().get(), kThreadStackBytes);
    workertest::joinLastWorker();
}

TEST(ThreadLauncher, OpcUaPlaceholderOnlyClearsItsFlag) {
    g_opcua_server_running = 1;
    ASSERT_TRUE(startThread(opcUaServerThread, nullptr, true));
    while (g_opcua_server_running.load()) {
        std::this_thread::yield();
    }
}

}  // namespace
