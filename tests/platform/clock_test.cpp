/*
 * Sleeping takes an absolute deadline in nanoseconds on the monotonic clock: it must not return
 * early, and a deadline one second in the past must still let it return.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr int64_t kMillis = 1000000;

TEST(PlatformClock, SleepUntilReturnsNotBeforeItsDeadline) {
    int64_t deadline = platform::monotonicNanoseconds() + 20 * kMillis;
    platform::sleepUntil(deadline);
    EXPECT_GE(platform::monotonicNanoseconds(), deadline);
}

TEST(PlatformClock, SleepUntilPastDeadlineReturns) {
    int64_t before = platform::monotonicNanoseconds();
    platform::sleepUntil(before - 1000 * kMillis);
    EXPECT_GE(platform::monotonicNanoseconds(), before);
}

}  // namespace
