/*
 * Reads and sleeps on CLOCK_MONOTONIC, and holds the process-wide pointer to the clock in use.
 * Relative sleeps become absolute deadlines for sleepUntil. The installed clock is not owned here,
 * so it must outlive its use.
 */
#include "platform/clock.h"

#include <atomic>
#include <cerrno>
#include <cmath>
#include <ctime>

#include <sched.h>

namespace platform {

namespace {
constexpr int64_t kNanosPerSecond = 1000000000;

std::atomic<Clock*> g_installed_clock{nullptr};
}  // namespace

int64_t monotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * kNanosPerSecond + now.tv_nsec;
}

void sleepUntil(int64_t deadlineNs) {
    timespec deadline{};
    deadline.tv_sec = time_t(deadlineNs / kNanosPerSecond);
    deadline.tv_nsec = long(deadlineNs % kNanosPerSecond);
    // clock_nanosleep returns its error instead of setting errno. After a signal the same absolute
    // deadline is reused, so interruptions do not lengthen the wait.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

void MonotonicClock::sleep(double milliseconds) {
    if (milliseconds > 0) {
        sleepUntil(monotonicNanoseconds() + std::llround(milliseconds * 1e6));
    }
}

void MonotonicClock::yield() {
    sched_yield();
}

Clock& currentClock() {
    static MonotonicClock monotonic;
    Clock* installed = g_installed_clock.load();
    return installed ? *installed : monotonic;
}

Clock* installClock(Clock* clock) {
    return g_installed_clock.exchange(clock);
}

}  // namespace platform
