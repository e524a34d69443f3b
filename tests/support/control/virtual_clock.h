// VirtualClock: a clock for tests that moves only when it is read or slept on, so waits and busy
// loops run in simulated time, never sleeping, and their results do not depend on the machine.
#pragma once

#include "platform/clock.h"

#include <atomic>
#include <cstdint>
#include <functional>

namespace testsupport {

class VirtualClock : public platform::Clock {
  public:
    // Starts at one second (so that no reading is 0) and installs itself as the clock in use until
    // it is destroyed. Each read moves the count on by stepTicks.
    explicit VirtualClock(int64_t stepTicks = 1000, double ticksPerSecond = 1e9);
    ~VirtualClock() override;
    VirtualClock(const VirtualClock&) = delete;
    VirtualClock& operator=(const VirtualClock&) = delete;

    // The count, then one step on.
    int64_t now() override;
    double rate() const override { return rate_; }
    // Moves the count on by the asked time, then runs the sleep hook on the sleeping thread.
    void sleep(double milliseconds) override;
    // What each sleep runs once the count moved (set before another thread sleeps on the clock): the
    // instant of a test's event in a loop that only sleeps between its passes.
    void setSleepHook(std::function<void()> hook) { sleepHook_ = std::move(hook); }
    // Moves nothing: the next read does.
    void yield() override;

    // The count, without moving it (the simulated machine stamps its calls with it).
    int64_t current() const { return ticks_; }
    void advance(int64_t ticks) { ticks_ += ticks; }
    void setStep(int64_t ticks) { step_ = ticks; }
    int64_t ticksOf(double milliseconds) const;

    int sleepCount() const { return sleeps_; }
    double sleptMilliseconds() const { return slept_; }
    int yieldCount() const { return yields_; }

  private:
    std::atomic<int64_t> ticks_;
    std::atomic<int64_t> step_;
    double rate_;
    std::atomic<int> sleeps_{0};
    std::atomic<double> slept_{0};
    std::atomic<int> yields_{0};
    platform::Clock* previous_;
    std::function<void()> sleepHook_;
};

}  // namespace testsupport
