/*
 * Each overridden machine call goes through note, which adds the kind of touch and the calling
 * thread to one list, and then runs the base driver's own version with the same arguments, so
 * watching changes no result. The list is shared by all calling threads and guarded by mutex_.
 * Tests take a copy of it and split it by thread with the two filters at the end.
 */
#include "tests/support/drivers/thread_watch_driver.h"

#include <algorithm>
#include <iterator>

namespace testsupport {

namespace {

// Indexed by the value of Touch, so the order must match the enum: kFaultPoll is 1 and prints
// "fault poll".
const char* const kTouchNames[] = {"analog write", "fault poll", "motion exchange"};

template <typename Condition>
std::vector<TouchRecord> touchesWhere(const std::vector<TouchRecord>& touches, Condition condition) {
    std::vector<TouchRecord> kept;
    std::copy_if(touches.begin(), touches.end(), std::back_inserter(kept), condition);
    return kept;
}

}  // namespace

bool operator==(const TouchRecord& a, const TouchRecord& b) {
    return a.what == b.what && a.thread == b.thread;
}

std::ostream& operator<<(std::ostream& out, const TouchRecord& touch) {
    return out << kTouchNames[int(touch.what)] << " by thread " << touch.thread;
}

std::vector<TouchRecord> ThreadWatchDriver::touches() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return touches_;
}

bool ThreadWatchDriver::note(Touch what) {
    // With no count set, or a count of 0, the touch is dropped before the lock is taken.
    if (!holds_ || *holds_ <= 0) {
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    touches_.push_back({what, std::this_thread::get_id()});
    return true;
}

bool ThreadWatchDriver::pollError(bool full) {
    note(Touch::kFaultPoll);
    return IBDummyDriver::pollError(full);
}

void ThreadWatchDriver::writeAnalogOutput(unsigned n, int value) {
    note(Touch::kAnalogWrite);
    IBDummyDriver::writeAnalogOutput(n, value);
}

bool ThreadWatchDriver::pushMotionTick(int valueCount, const int* values, bool flush) {
    // Only noted ticks are counted, so the hook gets 1 for the first watched one. By then note has
    // released mutex_, so the hook may call touches() without a deadlock.
    if (note(Touch::kMotion)) {
        const size_t tick = ++ticks_;
        if (tickHook_) {
            tickHook_(tick);
        }
    }
    return IBDummyDriver::pushMotionTick(valueCount, values, flush);
}

void ThreadWatchDriver::flushMotion(bool drain) {
    // Recorded as motion without advancing ticks_, so the list can hold more motion touches than
    // motionTicks() reports.
    note(Touch::kMotion);
    IBDummyDriver::flushMotion(drain);
}

bool ThreadWatchDriver::waitQueueLevel(int ticks) {
    note(Touch::kMotion);
    return IBDummyDriver::waitQueueLevel(ticks);
}

std::vector<TouchRecord> touchesBy(const std::vector<TouchRecord>& touches, std::thread::id thread) {
    return touchesWhere(touches, [thread](const TouchRecord& touch) { return touch.thread == thread; });
}

std::vector<TouchRecord> touchesOfOthers(const std::vector<TouchRecord>& touches, std::thread::id thread) {
    return touchesWhere(touches, [thread](const TouchRecord& touch) { return touch.thread != thread; });
}

}  // namespace testsupport
