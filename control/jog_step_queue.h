// The jog steps the operator pressed and the jog loop has not yet run to their end, oldest first,
// each with its own directions and length: three quick presses Right, Right, Up move X two steps,
// then Y one, whatever was pressed last. A fixed ring, so a press allocates nothing.
#pragma once

#include "control/path_point.h"

#include <array>

class JogStepQueue {
  public:
    // More presses than this while the steps before them still run are more than an operator counts
    // ahead; the ones past it are dropped.
    static constexpr int kCapacity = 8;

    bool empty() const { return count_ == 0; }
    // The step that runs now, or next when none runs. Only while not empty.
    const PathPoint& front() const { return steps_[first_]; }
    // Nothing when it is full.
    void push(const PathPoint& step) {
        if (count_ < kCapacity) {
            steps_[(first_ + count_) % kCapacity] = step;
            ++count_;
        }
    }
    void pop() {
        if (count_ > 0) {
            first_ = (first_ + 1) % kCapacity;
            --count_;
        }
    }
    void clear() { first_ = count_ = 0; }

  private:
    std::array<PathPoint, kCapacity> steps_{};
    int first_ = 0;
    int count_ = 0;
};
