// Monotonic time for pacing and time stamps, and the clock that every wait of the controller goes
// through.
#pragma once

#include <cstdint>

namespace platform {

constexpr int64_t kNanosPerMilli = 1000000;

// Nanoseconds since a fixed origin (CLOCK_MONOTONIC); never goes back.
int64_t monotonicNanoseconds();

// Sleeps until the monotonic clock reaches deadlineNs. An absolute deadline keeps a run of ticks
// at the nominal rate however long each tick's own work took.
void sleepUntil(int64_t deadlineNs);

// The time-stamp counter of the controller: its reads, busy waits, sleeps and dwells all go through
// the clock in use, so a test can run them on a clock of its own, in simulated time, without ever
// sleeping.
class Clock {
  public:
    virtual ~Clock() = default;
    // The counter now, in ticks of rate() per second. Reading it may take time: busy waits end
    // because the counter moves on between two reads.
    virtual int64_t now() = 0;
    // Ticks per second of now().
    virtual double rate() const = 0;
    // Blocks the calling thread for the given time.
    virtual void sleep(double milliseconds) = 0;
    // Lets another thread run.
    virtual void yield() = 0;
};

// The real clock: CLOCK_MONOTONIC in nanoseconds.
class MonotonicClock : public Clock {
  public:
    int64_t now() override { return monotonicNanoseconds(); }
    double rate() const override { return 1e9; }
    void sleep(double milliseconds) override;
    void yield() override;
};

// The clock in use: the monotonic clock unless one was installed.
Clock& currentClock();
// Makes clock the clock in use (none: the monotonic clock again) and returns the one installed
// before, or none. Tests install theirs before they build what reads it.
Clock* installClock(Clock* clock);

}  // namespace platform
