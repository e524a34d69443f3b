// The set-up of the raster and scan line tests: the simulated bus machine with its head moved to a
// point well inside the table, one generated point a millimetre, and the intensity carried on a drive
// channel of its own. The harness's recorder keeps every tick's target, and its S the tick's value.
#pragma once

#include "tests/support/control/feed_harness.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace intensityline {

constexpr double kHereX = 100;
constexpr double kHereY = 50;
constexpr double kLimit = 400;  // X and Y from 0 to this
constexpr int kRawDrive = 9;

// Passes every sample on to the harness's recorder and runs a test's action at a chosen one.
class StopAt : public SampleObserver {
  public:
    StopAt(QorControl& c, size_t sample) : c_(c), sample_(sample), next_(c.sampleObserver) {}
    void onSample(const PathPoint& target) override {
        next_->onSample(target);
        if (++seen_ == sample_) {
            c_.stopRequested = true;
        }
    }

  private:
    QorControl& c_;
    size_t sample_;
    size_t seen_ = 0;
    SampleObserver* next_;
};

class IntensityLineTest : public ::testing::Test {
  protected:
    IntensityLineTest() : c(h.controller()) {
        c.smoothCheckDist = 1;
        for (int a : {kAxisX, kAxisY}) {
            c.axes[a]->minLimit = 0;
            c.axes[a]->maxLimit = kLimit;
        }
        for (int a = kAxisX; a <= kAxisC; ++a) {
            EXPECT_NE(c.axes[a]->drive, kRawDrive);
        }
        c.intensityChannels[c.intensityChannel].interpAxis = kRawDrive;
        moveHere();
    }

    // Back to the fixture's point, and the motion judged from there.
    void moveHere() {
        c.moveLine3D({kHereX, kHereY, 0}, 500, false, 0);
        sampleMark = h.samples().size();
        tickMark = ticks().size();
        start = h.position();
    }

    const std::vector<std::vector<int>>& ticks() { return h.machine()->ticks(); }
    size_t newTicks() { return ticks().size() - tickMark; }
    // The motion since the fixture's move, judged.
    testsupport::MotionReport judge() {
        return testsupport::MotionChecks(c, testsupport::FeedHarness::kBusTickRate)
            .check(h.record(start, sampleMark, tickMark));
    }

    testsupport::FeedHarness h;
    QorControlFeed& c;
    size_t sampleMark = 0;
    size_t tickMark = 0;
    PathPoint start;
};

}  // namespace intensityline
