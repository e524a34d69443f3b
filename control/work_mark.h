// A mark that a work of the machine is under way (a run, a homing, a jog, a dwell). Any thread reads
// it; only the controller's beginWork and endWork write it, and only while they hold the stop's lock,
// which the write asks to be shown: a mark that changed outside that lock would let an emergency stop
// be left to a work that has already settled, or recorded beside a work that has already begun.
#pragma once

#include <atomic>
#include <cassert>
#include <mutex>

class WorkMark {
  public:
    WorkMark() = default;
    WorkMark(const WorkMark&) = delete;
    WorkMark& operator=(const WorkMark&) = delete;

    operator bool() const { return on_.load(); }
    bool load() const { return on_.load(); }

  private:
    friend class QorControl;
    void set(bool on, const std::unique_lock<std::mutex>& stopHeld) {
        assert(stopHeld.owns_lock());
        (void)stopHeld;
        on_.store(on);
    }

    std::atomic<bool> on_{false};
};
