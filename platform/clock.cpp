#include "platform/clock.h"

#include <cerrno>
#include <ctime>

namespace platform {

namespace {
constexpr int64_t kNanosPerSecond = 1000000000;
}

int64_t monotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * kNanosPerSecond + now.tv_nsec;
}

void sleepUntil(int64_t deadlineNs) {
    timespec deadline{};
    deadline.tv_sec = time_t(deadlineNs / kNanosPerSecond);
    deadline.tv_nsec = long(deadlineNs % kNanosPerSecond);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

}  // namespace platform
