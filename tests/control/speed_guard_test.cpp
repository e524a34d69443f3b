// The last per-tick guard of the straight move and the spline path, walked along a line the way the
// straight move walks it (a position within the current piece and the distance walked, summed apart):
// its braking at the full change, its landing within one change, and its edges.
#include "control/speed_guard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The speed of each tick of a walk at `planned` from rest along `length` mm cut into `pieces`; the
// last tick's is what it had left to land on the end.
std::vector<double> walk(const SpeedGuard& g, double planned, double length, int pieces) {
    const double piece = length / pieces;
    std::vector<double> speeds;
    double s = 0, travelled = 0, previous = 0;
    int j = 1;
    while (speeds.size() < 100000) {
        const double speed = g.guard(planned, previous, length - travelled);
        const double advance = speed * g.tick;
        s += advance;
        travelled += advance;
        previous = speed;
        while (s >= piece) {
            s -= piece;
            if (++j > pieces) {
                speeds.push_back((advance - s) / g.tick);
                return speeds;
            }
        }
        speeds.push_back(speed);
    }
    return speeds;
}

struct GuardCase {
    const char* what;
    double rise, fall, tick, planned, length;
};
const GuardCase kCases[] = {
    {"long line", 0.9, 1.2, 1 / 1220.7, 800, 800},
    {"at 500 ticks a second", 2.2, 2.6, 1 / 500.0, 300, 50},
    {"too short for the speed", 0.9, 1.2, 1 / 1220.7, 800, 3},
    {"fall below rise", 5, 0.7, 1 / 1220.7, 100, 20},
    {"a few ticks", 0.9, 1.2, 1 / 1220.7, 10, 0.01},
    {"a feed below the changes", 9, 9, 1 / 500.0, 1, 0.3},
};

TEST(SpeedGuard, BrakesAtItsFullChangeAndLandsWithinIt) {
    for (const GuardCase& k : kCases) {
        const SpeedGuard g{k.rise, k.fall, k.tick};
        const std::vector<double> v = walk(g, k.planned, k.length, 97);
        ASSERT_GT(v.size(), 1u) << k.what;
        const double top = *std::max_element(v.begin(), v.end());
        size_t braking = v.size();  // the first tick below the top speed after it
        for (size_t i = 1; i < v.size(); ++i) {
            EXPECT_LE(v[i] - v[i - 1], k.rise * (1 + 1e-9)) << k.what << " tick " << i;
            EXPECT_LE(v[i - 1] - v[i], k.fall * (1 + 1e-9)) << k.what << " tick " << i;
            EXPECT_LE(v[i], k.planned) << k.what << " tick " << i;
            if (braking == v.size() && v[i] < v[i - 1] && v[i - 1] == top) {
                braking = i;
            }
        }
        EXPECT_GT(v.back(), 0) << k.what;
        EXPECT_LE(v.back(), k.fall * (1 + 1e-6)) << k.what << ": the rest after the landing";
        // Braking at the full change: one tick a change down from the top, and the landing.
        EXPECT_LE(double(v.size() - braking), std::ceil(top / k.fall) + 1) << k.what;
        double walked = 0;
        for (double speed : v) {
            walked += speed * k.tick;
        }
        EXPECT_NEAR(walked, k.length, 1e-9 * k.length) << k.what;
    }
}

// A line that ends on a whole braking ramp lands on its last whole change: rounding leaves no
// sliver tick behind it.
TEST(SpeedGuard, LandsOnAWholeRampWithoutASliverTick) {
    const double fall = 0.37, tick = 1 / 1220.7;
    const SpeedGuard g{HUGE_VAL, fall, tick};
    for (int ramp = 2; ramp <= 40; ramp += 3) {
        for (int cruise = 0; cruise <= 30; cruise += 7) {
            const double top = ramp * fall;
            const double length = (cruise * top + fall * ramp * (ramp + 1) / 2) * tick;
            const std::vector<double> v = walk(g, top, length, 1 + ramp % 5);
            EXPECT_EQ(int(v.size()), cruise + ramp) << ramp << " changes after " << cruise << " ticks";
            EXPECT_NEAR(v.back(), fall, 1e-6 * fall) << ramp << " changes after " << cruise << " ticks";
        }
    }
}

TEST(SpeedGuard, EdgesGiveAFiniteSpeedThatMovesOn) {
    const SpeedGuard g{0.9, 1.2, 1 / 1220.7};
    struct Edge {
        const char* what;
        double remaining, expected;
    };
    const Edge edges[] = {
        {"nothing left", 0, 1.2 * (1 + 1e-6)},         {"past the end", -1, 1.2 * (1 + 1e-6)},
        {"no number", NAN, 1.2 * (1 + 1e-6)},          {"no end", HUGE_VAL, 50.9},
        {"within one change", 1e-4, 1.2 * (1 + 1e-6)},
    };
    for (const Edge& e : edges) {
        EXPECT_DOUBLE_EQ(g.guard(100, 50, e.remaining), e.expected) << e.what;
    }
    // A planned speed of nothing still moves on, at half the smaller change; a slow one is kept.
    EXPECT_DOUBLE_EQ(g.guard(0, 0, 10), 0.45);
    EXPECT_DOUBLE_EQ(g.guard(0.3, 0, 10), 0.3);
}

}  // namespace
