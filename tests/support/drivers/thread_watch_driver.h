// ThreadWatchDriver: the Null Driver, paced in real time as in the program, that notes which thread
// touches the machine while a thread holds the controller for work: the analog writes (the
// intensity), the fault polls (the stop test) and the motion exchanges. Only the thread that works
// may touch the machine then. The Null Driver keeps its I/O image in atomics, so a touch from another
// thread (the command server's, the GTK thread) races with nothing a sanitizer could see here, while
// on a bus it interleaves two threads' exchanges: this driver shows it on every run.
#pragma once

#include "drivers/dummy_driver.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <ostream>
#include <thread>
#include <vector>

namespace testsupport {

enum class Touch { kAnalogWrite, kFaultPoll, kMotion };

struct TouchRecord {
    Touch what;
    std::thread::id thread;
};
bool operator==(const TouchRecord& a, const TouchRecord& b);
// "fault poll by thread 140…", for readable test failures.
std::ostream& operator<<(std::ostream& out, const TouchRecord& touch);

class ThreadWatchDriver : public IBDummyDriver {
  public:
    ThreadWatchDriver() : IBDummyDriver(false) {}

    // The controller's count of work holds; touches are noted while it is above 0. Set before any
    // thread works.
    void watch(const std::atomic<int>& workHolds) { holds_ = &workHolds; }
    // The touches noted so far, in order.
    std::vector<TouchRecord> touches() const;
    // Called on the moving thread at each motion tick sent while watched, with its number (from 1),
    // before the tick goes out: a test acts there at a known instant of a move. Set before any thread
    // works.
    void onMotionTick(std::function<void(size_t tick)> hook) { tickHook_ = std::move(hook); }
    // The motion ticks sent while watched.
    size_t motionTicks() const { return ticks_; }

    bool pollError(bool full) override;
    void writeAnalogOutput(unsigned n, int value) override;
    bool pushMotionTick(int valueCount, const int* values, bool flush) override;
    void flushMotion(bool drain) override;
    bool waitQueueLevel(int ticks) override;

  private:
    // Whether the touch was noted.
    bool note(Touch what);

    const std::atomic<int>* holds_ = nullptr;
    std::function<void(size_t)> tickHook_;
    std::atomic<size_t> ticks_{0};
    mutable std::mutex mutex_;
    std::vector<TouchRecord> touches_;
};

// The touches of thread, and those of the threads other than thread (none when thread worked alone).
std::vector<TouchRecord> touchesBy(const std::vector<TouchRecord>& touches, std::thread::id thread);
std::vector<TouchRecord> touchesOfOthers(const std::vector<TouchRecord>& touches, std::thread::id thread);

}  // namespace testsupport
