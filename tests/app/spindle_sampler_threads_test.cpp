// The spindle-current sampler on the window's thread beside a worker that cuts with the current limit
// on: the sampler only asks, and the worker takes the reading at its next sample, so the adaptive
// feed's current and rate are written by the worker alone and the window shows what it read.
#include "app/spindle_current.h"
#include "control/controller.h"
#include "tests/support/control/beside_worker.h"
#include "tests/support/control/feed_harness.h"

#include <gtest/gtest.h>

namespace {

constexpr int kCurrentInput = 3;
constexpr int kRawCurrent = 13;  // amperes at a scale of 1: over the limit, so the feed slows meanwhile
constexpr size_t kAskTick = 20;

// What the worker saw of its channel around the window's first ask.
struct AskSeen {
    double before = -1;
    double afterAsk = -1;
    double nextTick = -1;
    double shown = -1;
};

TEST(SpindleSamplerThreads, TheWorkerTakesTheReadingTheWindowAsksFor) {
    testsupport::FeedHarness h(testsupport::HarnessMachine::Bus, [](QorControlPrefs& p) {
        p.enable_spindle_current_limit = true;
        p.spindle_current_input = kCurrentInput;
        p.spindle_current_scale = 1;
        p.spindle_current_offset = 0;
        p.spindle_current_limit = 10;
    });
    QorControlFeed& c = h.controller();
    const IntensityChannel& channel = c.intensityChannels[0];
    c.mustHome = false;
    ToolRecord& tool = c.tools[1];
    tool.active = tool.hasStart = true;
    tool.startOutput = 5;
    c.currentTool = 1;
    c.spindleOn();
    c.toolEnabled = true;
    c.intensityChannels[0].readTime = 0;  // a fast reading: every window tick asks
    h.machine()->setAnalogInput(kCurrentInput, kRawCurrent);
    g_controller = &c;
    g_spindle_current = -1;

    testsupport::BesideWorker window([] { onSampleTimer(nullptr); });
    AskSeen seen;
    h.machine()->setTickHook([&](size_t ticks) {
        if (ticks == kAskTick) {
            seen.before = channel.current;
            window.tickNow();
            seen.afterAsk = channel.current;
        } else if (ticks == kAskTick + 1) {
            seen.nextTick = channel.current;
            window.tickNow();
            seen.shown = g_spindle_current;
            window.startBeside();
        }
        window.beat();
    });
    testsupport::cutOnWorker(c, 40);
    window.stop();
    h.machine()->setTickHook(nullptr);
    g_controller = nullptr;

    EXPECT_EQ(seen.afterAsk, seen.before) << "the window's tick leaves the worker's channel alone";
    EXPECT_EQ(seen.nextTick, kRawCurrent) << "the worker read the current at its next sample";
    EXPECT_EQ(seen.shown, kRawCurrent) << "the window shows the worker's reading";
}

}  // namespace
