// The length along the path in hand that readers beside a run see (the command server's progress, the
// window's share done), and its hand-off into the run's done length.
//
// The planners count a path's length as they plan it and zero the count as the path ends, while the
// run adds the finished path to its done length only after the path's call returns: a reader adding
// the two would see the path vanish in between. So readers see this length instead: the moving
// thread raises it to the planner's count as each sample goes out to the machine, keeps it past the
// path's end, and clears it in the same step (for readers) as the run adds the path to its done
// length. It never exceeds the length the run will add for the path, so the done length plus this
// never steps back while a run goes on, and ends on the run's total. Units: mm.
#pragma once

#include <atomic>
#include <cstdint>
#include <limits>
#include <thread>

class ShownPathLength {
  public:
    // The moving thread, before a path whose finished length the run adds: it shows at most length.
    void limit(double length) { limit_ = length; }
    // The moving thread, as a sample goes out: the planner's count along the path so far.
    void follow(double counted) {
        const double capped = counted < limit_ ? counted : limit_;
        if (capped > shown_.load()) {
            shown_ = capped;
        }
    }
    // The moving thread, as a run starts: nothing shown, no limit.
    void reset() {
        shown_ = 0;
        limit_ = kNoLimit;
    }
    // The moving thread, as a counted path has finished: addFinished() adds it to the run's done
    // length; readers see that and the shown length's return to 0 as one step.
    template <class AddFinished>
    void handOff(AddFinished addFinished) {
        handOffs_.fetch_add(1);  // odd: under way
        addFinished();
        reset();
        handOffs_.fetch_add(1);
    }
    // Any thread: read(shown) with the done lengths it reads as one hand-off left them.
    template <class Read>
    auto read(Read read) const {
        for (;;) {
            const uint64_t before = handOffs_.load();
            if (before % 2 == 0) {
                auto value = read(shown_.load());
                if (handOffs_.load() == before) {
                    return value;
                }
            }
            std::this_thread::yield();
        }
    }

  private:
    static constexpr double kNoLimit = std::numeric_limits<double>::infinity();

    std::atomic<double> shown_{0};
    double limit_ = kNoLimit;  // the moving thread's
    std::atomic<uint64_t> handOffs_{0};
};
