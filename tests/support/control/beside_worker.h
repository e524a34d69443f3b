// Another thread's ticks beside the thread that works the machine (the window's timer, a tool change's
// bookkeeping), for the thread suites. The worker's hook chooses the instant of one tick, run on a
// thread of its own while the worker waits for it; from another instant on, the other thread ticks on
// its own once for each beat the worker gives. The beats are counted relaxed, so they order none of
// the two threads' reads and writes, and the ThreadSanitizer sees every field they share without an
// atomic or a lock.
#pragma once

#include "control/controller.h"
#include "control/controller_use.h"

#include <atomic>
#include <functional>
#include <thread>
#include <utility>

namespace testsupport {

class BesideWorker {
  public:
    explicit BesideWorker(std::function<void()> tick) : tick_(std::move(tick)) {}
    ~BesideWorker() { stop(); }
    BesideWorker(const BesideWorker&) = delete;
    BesideWorker& operator=(const BesideWorker&) = delete;

    // One tick on a thread of its own, now; the caller waits for it.
    void tickNow() { std::thread(tick_).join(); }
    // From now on the thread ticks beside the caller, once for each beat.
    void startBeside() {
        beside_ = std::thread([this] { tickOnBeats(); });
    }
    void beat() { beats_.fetch_add(1, std::memory_order_relaxed); }
    // The ticking thread ends (after the work, so its last ticks see the machine let go).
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

// The worker: a run that cuts along X from 0 to x at 100 mm/s, on a thread of its own, joined. It takes
// the work guard as the program's workers do, which holds c when c is the published controller.
inline void cutOnWorker(QorControl& c, double x) {
    std::thread worker([&c, x] {
        const ControllerUse use(ControllerHold::kWork);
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
