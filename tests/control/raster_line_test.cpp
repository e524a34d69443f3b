// Raster lines on the simulated bus machine: the refusals and their log lines, one pixel a tick on the
// raw channel, the stop, and the motion checker on the ramps.
#include "tests/control/intensity_line_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using R = RasterLineResult;
using intensityline::kHereX;
using intensityline::kHereY;
using intensityline::kLimit;
using intensityline::kRawDrive;

// A tick of 0.1 mm: 100 pixels fill 10 mm of a 15 mm line.
constexpr double kSpeed = testsupport::FeedHarness::kBusTickRate / 10;

// Values rise by one from 100, so a raw value tells which pixel it is and can't be taken for the 0
// of a blank tick. Up to 156 pixels fit before the byte wraps.
std::vector<uint8_t> pixels(int count) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < count; ++i) {
        bytes.push_back(uint8_t(100 + i));
    }
    return bytes;
}

class ControllerRasterLine : public intensityline::IntensityLineTest {
  protected:
    // The line from 10 mm ahead of the head, with a run-out of 10 mm.
    RasterLineResult engrave(double length, std::vector<uint8_t> bytes, double speed = kSpeed) {
        // A named variable, since rasterLine() can change the run-out it is given.
        point3d runOut{kHereX + 20 + length, kHereY, 0};
        return c.rasterLine({kHereX + 10, kHereY, 0}, {kHereX + 10 + length, kHereY, 0}, runOut, speed, bytes,
                            lag);
    }
    // The raw channel's value in each tick from tickMark on, run-in and run-out included.
    std::vector<int> rawValues() {
        std::vector<int> values;
        for (size_t i = tickMark; i < ticks().size(); ++i) {
            values.push_back(ticks()[i].at(kRawDrive));
        }
        return values;
    }
    // Set by rasterLine(). A finished line leaves less than half a tick's travel either way, so -1
    // shows a value that was never written.
    double lag = -1;
};

// Each row must be refused before anything reaches the machine: no tick is sent and the raw
// channel isn't switched on for a moment.
TEST_F(ControllerRasterLine, RefusalsMoveNothing) {
    struct Case {
        const char* what;
        point3d start, end, runOut;
        double speed;
        int interpAxis;
        bool stopped;
        RasterLineResult code;
        const char* log;
    };
    const double x = kHereX, y = kHereY;
    // A line that runs, with its run-in and run-out of 10 mm.
    const point3d s{x + 10, y, 0}, e{x + 20, y, 0}, r{x + 30, y, 0};
    // Log lines are compared in full, spelling and line end included, so a changed message has to
    // be changed here too.
    const char* const noAxis = "Rater-engrave needs interpolated tool intensity.\n";
    // For the ramp rows, reaching 400 mm/s within 3.5 mm would take about 400 * 400 / 7 = 22857
    // mm/s2. The row for the run-out has a run-in of 40 mm, so that it gets past the run-in check
    // and fails on the run-out alone.
    const Case cases[] = {
        {"start left of X", {-1, y, 0}, e, r, kSpeed, kRawDrive, false, R::kOutside, ""},
        {"start beyond Y", {x + 10, kLimit + 1, 0}, e, r, kSpeed, kRawDrive, false, R::kOutside, ""},
        {"no start", {NAN, y, 0}, e, r, kSpeed, kRawDrive, false, R::kOutside, ""},
        {"end right of X", s, {kLimit + 1, y, 0}, r, kSpeed, kRawDrive, false, R::kOutside, ""},
        {"run-in of 9 points", {x + 3.1, y, 0}, e, r, kSpeed, kRawDrive, false, R::kRampTooShort, ""},
        {"run-out of 9 points", s, e, {x + 23.1, y, 0}, kSpeed, kRawDrive, false, R::kRampTooShort, ""},
        {"run-in too short for the speed",
         {x + 3.5, y, 0},
         e,
         r,
         400,
         kRawDrive,
         false,
         R::kSpeedNotReached,
         "Insuficient acceleration ramp"},
        {"run-out too short for the speed",
         {x + 40, y, 0},
         {x + 60, y, 0},
         {x + 63.5, y, 0},
         400,
         kRawDrive,
         false,
         R::kSpeedNotReached,
         "Insuficient deceleration ramp"},
        {"no speed", s, e, r, 0, kRawDrive, false, R::kSpeedNotReached, ""},
        {"no interpolation axis", s, e, r, kSpeed, -1, false, R::kNoRawChannel, noAxis},
        {"interpolation axis beyond 9", s, e, r, kSpeed, 10, false, R::kNoRawChannel, noAxis},
        {"stopped before", s, e, r, kSpeed, kRawDrive, true, R::kStopped, ""},
    };
    for (const Case& k : cases) {
        c.intensityChannels[c.intensityChannel].interpAxis = k.interpAxis;
        c.stopRequested = k.stopped;
        const std::string logBefore = h.log();
        // A copy, because the table is const and the argument is not.
        point3d runOut = k.runOut;
        EXPECT_EQ(c.rasterLine(k.start, k.end, runOut, k.speed, pixels(10), lag), k.code) << k.what;
        // The log grows over the rows; only what this row added is compared.
        EXPECT_EQ(h.log().substr(logBefore.size()), k.log) << k.what;
        EXPECT_EQ(newTicks(), 0u) << k.what;
        EXPECT_TRUE(h.machine()->rawChannelsCalls().empty()) << k.what;
        c.stopRequested = false;
    }
}

TEST_F(ControllerRasterLine, OnePixelATickFromHalfATickPastTheStart) {
    ASSERT_EQ(engrave(15, pixels(100)), R::kDone);
    const std::vector<int> raw = rawValues();
    // The zeros before the first pixel are the run-in and the start of the line up to the first
    // pixel's tick.
    size_t first = 0;
    while (first < raw.size() && raw[first] == 0) {
        ++first;
    }
    ASSERT_LE(first + 100, raw.size());
    // The 100 pixels must follow each other without a gap, and the ticks after them, the last
    // third of the line and the run-out, must be blank.
    for (size_t i = 0; i < raw.size(); ++i) {
        const bool pixel = i >= first && i < first + 100;
        EXPECT_EQ(raw[i], pixel ? int(100 + i - first) : 0) << i;
    }
    const std::vector<PathPoint>& samples = h.samples();
    // The first pixel goes to the first tick more than half a step past the start. With steps of
    // 0.1 mm that is between 0.05 and 0.15 mm past it. A tick at 0.08 gives a lag of 0.1 - 0.08 =
    // 0.02 mm, and one at 0.12 a lag of -0.02.
    const double past = samples[sampleMark + first].x - (kHereX + 10);
    const double step = samples[sampleMark + first].x - samples[sampleMark + first - 1].x;
    EXPECT_GT(past, step / 2);
    EXPECT_LE(samples[sampleMark + first - 1].x - (kHereX + 10), step / 2);
    EXPECT_NEAR(lag, step - past, 1e-9);
    EXPECT_NEAR(step, 0.1, 1e-3) << "the line runs at full speed";

    using Raw = testsupport::SimMachineDriver::RawChannelsCall;
    const std::vector<Raw>& flags = h.machine()->rawChannelsCalls();
    // On before the first tick and off after the last one, so the raw channel covers the ramps as
    // well as the line.
    ASSERT_EQ(flags.size(), 2u);
    EXPECT_EQ(flags[0].afterTicks, tickMark);
    EXPECT_EQ(flags[0].flags, 1u << kRawDrive);
    EXPECT_EQ(flags[1].afterTicks, ticks().size());
    EXPECT_EQ(flags[1].flags, 0u);
    EXPECT_TRUE(c.positionChanged);
}

// Unlike a start or an end outside the limits, which is refused, a run-out is cut back to the
// limit. The cut point is written to the caller's variable, and the axis counter agrees with it.
TEST_F(ControllerRasterLine, RunOutBeyondTheLimitsIsClamped) {
    point3d runOut{kLimit + 50, kHereY, 0};
    ASSERT_EQ(
        c.rasterLine({kHereX + 10, kHereY, 0}, {kHereX + 20, kHereY, 0}, runOut, kSpeed, pixels(5), lag),
        R::kDone);
    EXPECT_EQ(runOut.x, kLimit);
    const QorControlAxis& x = *c.axes[kAxisX];
    EXPECT_EQ(x.position, x.toSteps(kLimit));
}

TEST_F(ControllerRasterLine, AStopMidLineEndsItWithTheRawChannelOn) {
    intensityline::StopAt stop(c, 200);
    c.sampleObserver = &stop;
    EXPECT_EQ(engrave(15, pixels(100)), R::kStopped);
    EXPECT_EQ(newTicks(), 200u);
    // A single call means that the flag was set and not cleared: a stopped line returns without
    // switching the raw channel off.
    ASSERT_EQ(h.machine()->rawChannelsCalls().size(), 1u);
    EXPECT_EQ(h.machine()->rawChannelsCalls()[0].flags, 1u << kRawDrive);
}

// The rows take in a slanted line (6, 8 and 24, 32 give a run-in of 10 mm and a line of 40), a
// line of only 1 mm, one towards smaller X, and ramps that must bend to meet the line.
TEST_F(ControllerRasterLine, TicksKeepTheAxesWithinTheirLimits) {
    struct Case {
        point3d start, end, runOut;
        double speed;
    };
    const double x = kHereX, y = kHereY;
    const Case cases[] = {
        {{x + 10, y, 0}, {x + 25, y, 0}, {x + 35, y, 0}, kSpeed},
        {{x + 6, y + 8, 0}, {x + 30, y + 40, 0}, {x + 36, y + 48, 0}, 200},
        {{x + 4, y, 0}, {x + 5, y, 0}, {x + 9, y, 0}, 150},
        {{x - 10, y, 0}, {x - 40, y, 0}, {x - 50, y, 0}, 300},
        // Run-outs ending a row pitch or more aside, as the next row's run-in start does.
        {{x + 10, y, 0}, {x + 25, y, 0}, {x + 35, y + 0.5, 0}, kSpeed},
        {{x + 10, y, 0}, {x + 25, y, 0}, {x + 35, y + 0.5, 0}, 200},
        {{x + 10, y, 0}, {x + 25, y, 0}, {x + 35, y - 2, 0}, kSpeed},
        {{x + 10, y, 0}, {x + 25, y, 0}, {x + 35, y - 2, 0}, 200},
        // Run-ins from a head standing aside of the line.
        {{x + 10, y + 0.5, 0}, {x + 25, y + 0.5, 0}, {x + 35, y + 0.5, 0}, kSpeed},
        {{x + 10, y + 0.5, 0}, {x + 25, y + 0.5, 0}, {x + 35, y + 0.5, 0}, 200},
        {{x + 10, y - 2, 0}, {x + 25, y - 2, 0}, {x + 35, y - 2, 0}, kSpeed},
        {{x + 10, y - 2, 0}, {x + 25, y - 2, 0}, {x + 35, y - 2, 0}, 200},
    };
    for (const Case& k : cases) {
        point3d runOut = k.runOut;
        const std::string which = "from (" + std::to_string(k.start.x) + ", " + std::to_string(k.start.y) +
                                  ") to (" + std::to_string(k.end.x) + ", " + std::to_string(k.end.y) +
                                  "), out to (" + std::to_string(k.runOut.x) + ", " +
                                  std::to_string(k.runOut.y) + ") at " + std::to_string(k.speed);
        ASSERT_EQ(c.rasterLine(k.start, k.end, runOut, k.speed, pixels(50), lag), R::kDone) << which;
        const testsupport::MotionReport report = judge();
        EXPECT_TRUE(report.passes()) << which << "\n" << report.describe();
        // The rows are laid out for a head at kHereX, kHereY. Without the return, the next run-in
        // would begin at this row's run-out end.
        moveHere();
    }
}

// The bends must stay inside the ramps: while pixels are put out, the head is exactly on the line
// and at full speed. The straight row has to come first, as the others are compared with it.
TEST_F(ControllerRasterLine, ABendAsideLeavesTheLinesPixelTicksAlone) {
    struct Case {
        const char* what;
        double startAside, runOutAside;
    };
    // In the run-in rows both offsets are equal, so the run-out goes straight on and only the
    // run-in bends.
    const Case cases[] = {
        {"straight", 0, 0},
        {"run-out 0.5 mm aside", 0, 0.5},
        {"run-out 2 mm aside", 0, -2},
        {"run-in 0.5 mm aside", 0.5, 0.5},
        {"run-in 2 mm aside", -2, -2},
    };
    std::vector<PathPoint> straight;  // the straight line's pixel ticks
    for (const Case& k : cases) {
        const double y = kHereY + k.startAside;
        point3d runOut{kHereX + 35, kHereY + k.runOutAside, 0};
        ASSERT_EQ(c.rasterLine({kHereX + 10, y, 0}, {kHereX + 25, y, 0}, runOut, kSpeed, pixels(100), lag),
                  R::kDone)
            << k.what;
        std::vector<PathPoint> line;
        const std::vector<int> raw = rawValues();
        for (size_t i = 0; i < raw.size(); ++i) {
            // Pixels start at 100, so any value but 0 marks a tick of the line.
            if (raw[i] != 0) {
                EXPECT_EQ(raw[i], int(100 + line.size())) << k.what;
                line.push_back(h.samples()[sampleMark + i]);
                // Compared exactly: even a small rest of a bend within the pixels would show here.
                EXPECT_EQ(line.back().y, y) << k.what;
            }
        }
        if (straight.empty()) {
            straight = line;
        }
        // Stops the test on a differing count, since the loop below indexes both lists.
        ASSERT_EQ(line.size(), straight.size()) << k.what;
        // The same full-speed step on every pixel; behind an unchanged run-in, the very same ticks.
        for (size_t i = 1; i < line.size(); ++i) {
            EXPECT_NEAR(line[i].x - line[i - 1].x, straight[i].x - straight[i - 1].x, 1e-9)
                << k.what << " " << i;
            // A run-in from aside has another length (10 mm ahead and 0.5 aside make about
            // 10.012), so its ticks may fall elsewhere along X and only their spacing is compared.
            if (k.startAside == 0) {
                EXPECT_EQ(line[i].x, straight[i].x) << k.what << " " << i;
            }
        }
        moveHere();
    }
}

// Here the ramp and the line have no forward direction in common. In the first row the line heads
// along (15, 0) and the run-out along (-5, 10), whose dot product is -75; in the second it is 0. A
// line of no length has no direction at all.
TEST_F(ControllerRasterLine, RunsThatTurnBackGoStraight) {
    struct Case {
        const char* what;
        point3d start, end, runOut;
    };
    const double x = kHereX, y = kHereY;
    const Case cases[] = {
        {"run-out end behind the line's end", {x + 10, y, 0}, {x + 25, y, 0}, {x + 20, y + 10, 0}},
        {"run-out end square to the line's end", {x + 10, y, 0}, {x + 25, y, 0}, {x + 25, y + 10, 0}},
        {"head beyond the line's start", {x - 5, y + 10, 0}, {x + 10, y + 10, 0}, {x + 20, y + 10, 0}},
        {"a line of no length", {x + 10, y + 5, 0}, {x + 10, y + 5, 0}, {x + 20, y + 10, 0}},
    };
    for (const Case& k : cases) {
        point3d runOut = k.runOut;
        ASSERT_EQ(c.rasterLine(k.start, k.end, runOut, 20, pixels(10), lag), R::kDone) << k.what;
        // Dividing by a zero length would give NaN, which could pass unseen into the samples, so
        // each one is checked.
        for (size_t i = sampleMark; i < h.samples().size(); ++i) {
            ASSERT_TRUE(std::isfinite(h.samples()[i].x) && std::isfinite(h.samples()[i].y)) << k.what;
        }
        const QorControlAxis& ax = *c.axes[kAxisX];
        const QorControlAxis& ay = *c.axes[kAxisY];
        // Whatever way the ramps take, the counters must end on the run-out point, or later moves
        // would start from a wrong position.
        EXPECT_EQ(ax.position, ax.toSteps(runOut.x)) << k.what;
        EXPECT_EQ(ay.position, ay.toSteps(runOut.y)) << k.what;
        moveHere();
    }
}

}  // namespace
