// The window's timer beside the thread that works the machine, for the thread suites. The worker's
// hook chooses the instant of one window tick, run on a thread of its own while the worker waits for
// it; from another instant on, the window ticks on its own thread once for each beat the worker gives,
// the beats counted relaxed, so nothing orders those ticks against the worker's own reads and writes
// and the ThreadSanitizer sees every field the two share without an atomic or a lock.
#pragma once

#include "control/controller.h"

#include <atomic>
#include <functional>
#include <thread>
#include <utility>

namespace testsupport {

class WindowTicks {
  public:
    explicit WindowTicks(std::function<void()> tick) : tick_(std::move(tick)) {}
    ~WindowTicks() { stop(); }
    WindowTicks(const WindowTicks&) = delete;
    WindowTicks& operator=(const WindowTicks&) = delete;

    // One tick on the window's thread, now; the caller waits for it.
    void tickNow() { std::thread(tick_).join(); }
    // From now on the window ticks beside the caller, once for each beat.
    void startBeside() {
        beside_ = std::thread([this] { tickOnBeats(); });
    }
    void beat() { beats_.fetch_add(1, std::memory_order_relaxed); }
    // The window's own thread ends (after the work, so its last ticks see the machine let go).
    void stop() {
        stopping_.store(true, std::memory_order_relaxed);
        if (beside_.joinable()) {
            beside_.join();
        }
    }

  private:
    void tickOnBeats() {
        unsigned seen = 0;
        while (!stopping_.load(std::memory_order_relaxed)) {
            const unsigned beats = beats_.load(std::memory_order_relaxed);
            if (beats == seen) {
                std::this_thread::yield();
                continue;
            }
            seen = beats;
            tick_();
        }
    }

    std::function<void()> tick_;
    std::atomic<unsigned> beats_{0};
    std::atomic<bool> stopping_{false};
    std::thread beside_;
};

// The worker: a run that cuts along X from 0 to x at 100 mm/s, on a thread of its own, joined.
inline void cutOnWorker(QorControl& c, double x) {
    std::thread worker([&c, x] {
        PathPoint cut[] = {restingPathPoint(), restingPathPoint()};
        cut[1].x = x;
        cut[0].f = cut[1].f = 100;
        c.setRunning(true);
        c.movePath6D(2, cut, true);
        c.setRunning(false);
    });
    worker.join();
}

}  // namespace testsupport
