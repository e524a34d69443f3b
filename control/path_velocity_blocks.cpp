// The six-axis planner's measure of how fast its velocities change: a run of ticks at one velocity
// fills blocks of an eighth of the window, and each closed block is judged with the blocks before it.
#include "control/path_run_6d.h"

#include <algorithm>
#include <cmath>

namespace path6d {

VelocityBlocks::VelocityBlocks(double windowTicks, double tickRate)
    : blockTicks_(blockTicks(windowTicks)), tickRate_(tickRate) {}

int64_t VelocityBlocks::blockTicks(double windowTicks) {
    return std::max<int64_t>(1, int64_t(std::ceil(windowTicks / kBlocks)));
}

void VelocityBlocks::add(const double* perTick, int64_t ticks) {
    double velocity[kAxes];
    for (int k = 0; k < kAxes; ++k) {
        velocity[k] = perTick[k] * tickRate_;
        spread_[k] = std::max(spread_[k], std::fabs(velocity[k]));
    }
    take(velocity, ticks);
}

void VelocityBlocks::rest(int64_t ticks) {
    const double still[kAxes] = {};
    take(still, ticks);
}

void VelocityBlocks::take(const double* velocity, int64_t ticks) {
    while (ticks > 0) {
        // Beyond kBlocks + 1 whole blocks, a long run only repeats blocks alike.
        const int64_t whole = ticks / blockTicks_;
        if (filled_ == 0 && whole > kBlocks + 1) {
            ticks -= (whole - kBlocks - 1) * blockTicks_;
        }
        const int64_t now = std::min(ticks, blockTicks_ - filled_);
        for (int k = 0; k < kAxes; ++k) {
            low_[k] = filled_ > 0 ? std::min(low_[k], velocity[k]) : velocity[k];
            high_[k] = filled_ > 0 ? std::max(high_[k], velocity[k]) : velocity[k];
        }
        filled_ += now;
        ticks -= now;
        if (filled_ == blockTicks_) {
            close();
        }
    }
}

void VelocityBlocks::close() {
    std::copy(low_, low_ + kAxes, lows_[next_]);
    std::copy(high_, high_ + kAxes, highs_[next_]);
    next_ = (next_ + 1) % (kBlocks + 1);
    for (int k = 0; k < kAxes; ++k) {
        double low = lows_[0][k], high = highs_[0][k];
        for (int b = 1; b <= kBlocks; ++b) {
            low = std::min(low, lows_[b][k]);
            high = std::max(high, highs_[b][k]);
        }
        spread_[k] = std::max(spread_[k], high - low);
    }
    filled_ = 0;
}

}  // namespace path6d
