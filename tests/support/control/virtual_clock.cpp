/*
 * Keeps simulated time in an atomic tick count that reads, sleeps and advance() move on, and
 * stands in for the installed clock until destruction.
 */
#include "tests/support/control/virtual_clock.h"

#include <cmath>

namespace testsupport {

VirtualClock::VirtualClock(int64_t stepTicks, double ticksPerSecond)
    : ticks_(int64_t(ticksPerSecond)),
      step_(stepTicks),
      rate_(ticksPerSecond),
      previous_(platform::installClock(this)) {}

VirtualClock::~VirtualClock() {
    platform::installClock(previous_);
}

int64_t VirtualClock::now() {
    // Gives the count before the step: with the defaults, 1000000000 and then 1000001000.
    return ticks_.fetch_add(step_);
}

int64_t VirtualClock::ticksOf(double milliseconds) const {
    return std::llround(milliseconds * rate_ / 1000);
}

void VirtualClock::sleep(double milliseconds) {
    ++sleeps_;
    // A sleep of zero or less moves no time but is still counted and still runs the hook.
    if (milliseconds > 0) {
        slept_ = slept_ + milliseconds;
        ticks_ += ticksOf(milliseconds);
    }
    if (sleepHook_) {
        sleepHook_();
    }
}

void VirtualClock::yield() {
    ++yields_;
}

}  // namespace testsupport
