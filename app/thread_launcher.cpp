#include "app/thread_launcher.h"

#include "app/worker_threads.h"

#include <sched.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

pthread_t g_last_thread;
bool g_last_thread_joinable = false;
ThreadRequest g_thread_request;

namespace {

// main and the launcher both start threads; each start joins the one before it.
std::mutex g_start_mutex;
// One post at a time in the slot.
std::mutex g_post_mutex;
// The slot's hand-over: the poster sleeps until the launcher has taken its request, and the launcher
// wakes at a post instead of at its next poll, so a post costs the GTK thread no spinning.
std::mutex g_slot_mutex;
std::condition_variable g_slot_changed;
// Guarded by g_slot_mutex: the program's end asks the launcher to leave; the launchers still looping.
bool g_launcher_stop = false;
int g_launchers_running = 0;

constexpr auto kStartSettle = std::chrono::milliseconds(50);
constexpr auto kLauncherPoll = std::chrono::milliseconds(100);

void reportThreadError(const char* what, int error) {
    std::fprintf(stderr, "%s: %s\n", what, std::strerror(error));
}

// Attributes with the shell's stack size; false (reported) when they cannot be made.
bool prepareThreadAttributes(pthread_attr_t& attributes) {
    int error = pthread_attr_init(&attributes);
    if (error != 0) {
        reportThreadError("init thread attr", error);
        return false;
    }
    error = pthread_attr_setstacksize(&attributes, kThreadStackBytes);
    if (error != 0) {
        reportThreadError("init thread attr set stack size", error);
        pthread_attr_destroy(&attributes);
        return false;
    }
    return true;
}

void joinLastThread() {
    if (g_last_thread_joinable) {
        const int error = pthread_join(g_last_thread, nullptr);
        if (error != 0) {
            reportThreadError("thread join", error);
        }
    }
    g_last_thread_joinable = false;
}

// The last thread joined if it ends by the deadline; false when it still runs then (it stays joinable
// and the process's end ends it).
bool joinLastThreadBy(std::chrono::system_clock::time_point deadline) {
    if (!g_last_thread_joinable) {
        return true;
    }
    const auto sinceEpoch = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline.time_since_epoch());
    timespec until{};
    until.tv_sec = time_t(sinceEpoch.count() / 1000000000);
    until.tv_nsec = long(sinceEpoch.count() % 1000000000);
    const int error = pthread_timedjoin_np(g_last_thread, nullptr, &until);
    if (error == ETIMEDOUT) {
        return false;
    }
    if (error != 0) {
        reportThreadError("thread join", error);
    }
    g_last_thread_joinable = false;
    return true;
}

bool createShellThread(ThreadEntry entry, void* argument, bool detached) {
    pthread_attr_t attributes;
    if (!prepareThreadAttributes(attributes)) {
        return false;
    }
    if (detached) {
        pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    }
    const int error = pthread_create(&g_last_thread, &attributes, entry, argument);
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        reportThreadError("create thread", error);
        return false;
    }
    g_last_thread_joinable = !detached;
    return true;
}

}  // namespace

bool startThread(ThreadEntry entry, void* argument, bool detached, unsigned* runsBefore) {
    {
        std::lock_guard<std::mutex> lock(g_start_mutex);
        joinLastThread();
        // Every earlier worker has been joined, so its end is counted; the new one's is not yet.
        if (runsBefore) {
            *runsBefore = g_worker_runs.load(std::memory_order_acquire);
        }
        if (!createShellThread(entry, argument, detached)) {
            return false;
        }
    }
    // Gives the new thread time to take its argument and the controller before the caller goes on.
    sched_yield();
    std::this_thread::sleep_for(kStartSettle);
    sched_yield();
    return true;
}

bool requestThread(ThreadEntry entry, void* argument, bool detached, unsigned* runsBefore) {
    std::lock_guard<std::mutex> post(g_post_mutex);
    ThreadRequest& slot = g_thread_request;
    std::unique_lock<std::mutex> lock(g_slot_mutex);
    slot.result = false;
    slot.argument = argument;
    slot.detached = detached;
    slot.entry.store(entry, std::memory_order_release);
    g_slot_changed.notify_all();
    g_slot_changed.wait(lock, [&] { return slot.entry.load(std::memory_order_acquire) == nullptr; });
    if (runsBefore) {
        *runsBefore = slot.runsBefore;
    }
    return slot.result;
}

void* threadLauncher(void*) {
    ThreadRequest& slot = g_thread_request;
    std::unique_lock<std::mutex> lock(g_slot_mutex);
    g_launcher_stop = false;
    ++g_launchers_running;
    for (;;) {
        g_slot_changed.wait_for(lock, kLauncherPoll, [&] {
            return g_launcher_stop || slot.entry.load(std::memory_order_acquire) != nullptr;
        });
        if (g_launcher_stop) {
            break;
        }
        const ThreadEntry entry = slot.entry.load(std::memory_order_acquire);
        if (!entry) {
            continue;
        }
        lock.unlock();
        const bool started = startThread(entry, slot.argument, slot.detached, &slot.runsBefore);
        lock.lock();
        slot.result = started;
        slot.entry.store(nullptr, std::memory_order_release);
        g_slot_changed.notify_all();
    }
    --g_launchers_running;
    g_slot_changed.notify_all();
    return nullptr;
}

bool stopThreadLauncher(int waitMs) {
    const auto deadline = std::chrono::system_clock::now() + std::chrono::milliseconds(waitMs);
    {
        std::unique_lock<std::mutex> lock(g_slot_mutex);
        g_launcher_stop = true;
        g_slot_changed.notify_all();
        if (!g_slot_changed.wait_until(lock, deadline, [] { return g_launchers_running == 0; })) {
            return false;
        }
    }
    // Nothing starts a worker any more: the last one's end is waited for within the same time.
    std::lock_guard<std::mutex> lock(g_start_mutex);
    return joinLastThreadBy(deadline);
}
