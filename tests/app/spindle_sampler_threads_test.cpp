// The spindle-current sampler on the window's thread beside a worker that works the machine with the
// current limit on: the sampler only asks, and the worker takes the reading at its next sample, so
// the adaptive feed's current and rate are written by the worker alone and the window shows what it
// read. A reading behind a slow link waits while the card's queue runs low, and the seek and a jog
// standing still take the readings asked for too.
#include "app/spindle_current.h"
#include "control/controller.h"
#include "control/controller_use.h"
#include "tests/support/control/beside_worker.h"
#include "tests/support/control/feed_harness.h"
#include "tests/support/control/seek_machines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <thread>

namespace {

constexpr int kCurrentInput = 3;
constexpr int kRawCurrent = 13;  // amperes at a scale of 1: over the limit, so the feed slows meanwhile
constexpr size_t kAskTick = 20;

// A bus machine whose tool 1 turns its spindle under a current limit of 10 A, its current input
// answering kRawCurrent, with the window's sampler on it; the channel's last reading is a fast one,
// so every window tick asks.
std::unique_ptr<testsupport::FeedHarness> spindleTurning() {
    auto h =
        std::make_unique<testsupport::FeedHarness>(testsupport::HarnessMachine::Bus, [](QorControlPrefs& p) {
            p.enable_spindle_current_limit = true;
            p.spindle_current_input = kCurrentInput;
            p.spindle_current_scale = 1;
            p.spindle_current_offset = 0;
            p.spindle_current_limit = 10;
        });
    QorControlFeed& c = h->controller();
    c.mustHome = false;
    ToolRecord& tool = c.tools[1];
    tool.active = tool.hasStart = true;
    tool.startOutput = 5;
    c.currentTool = 1;
    c.spindleOn();
    c.toolEnabled = true;
    c.intensityChannels[0].readTime = 0;
    h->machine()->setAnalogInput(kCurrentInput, kRawCurrent);
    g_controller = &c;
    g_spindle_current = -1;
    return h;
}

class SpindleSamplerThreads : public ::testing::Test {
  protected:
    ~SpindleSamplerThreads() override { g_controller = nullptr; }

    testsupport::BesideWorker window{[] { onSampleTimer(nullptr); }};
};

// What the worker saw of its channel around the window's first ask.
struct AskSeen {
    double before = -1;
    double afterAsk = -1;
    double nextTick = -1;
    double shown = -1;
};

TEST_F(SpindleSamplerThreads, TheWorkerTakesTheReadingTheWindowAsksFor) {
    const std::unique_ptr<testsupport::FeedHarness> h = spindleTurning();
    QorControlFeed& c = h->controller();
    const IntensityChannel& channel = c.intensityChannels[0];
    AskSeen seen;
    h->machine()->setTickHook([&](size_t ticks) {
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
    h->machine()->setTickHook(nullptr);

    EXPECT_EQ(seen.afterAsk, seen.before) << "the window's tick leaves the worker's channel alone";
    EXPECT_EQ(seen.nextTick, kRawCurrent) << "the worker read the current at its next sample";
    EXPECT_EQ(seen.shown, kRawCurrent) << "the window shows the worker's reading";
}

// A current input behind a slow link (its round trip 200 ms) asked for while the card's queue holds 50
// ms of ticks and reports itself low: the reading waits until the queue holds half a second again,
// so the card never goes without a tick, and the limit then acts at once: the feed, which would climb
// to the cut's 100 mm/s and hold it there, turns down short of it and is falling by tick 200.
TEST_F(SpindleSamplerThreads, ASlowReadingWaitsWhileTheQueueRunsLowThenTheLimitActs) {
    constexpr double kSlowReadMs = 200;
    constexpr int kLowQueueTicks = 61;
    constexpr int kFullQueueTicks = 610;
    constexpr size_t kLowTicks = 30;                     // ticks the queue stays low after the ask
    constexpr size_t kHoldsTick = kAskTick + kLowTicks;  // the tick after which it holds enough
    constexpr size_t kAdaptedTick = 200;                 // the free cut holds its feed here
    const std::unique_ptr<testsupport::FeedHarness> h = spindleTurning();
    QorControlFeed& c = h->controller();
    testsupport::SimMachineDriver& machine = *h->machine();
    const IntensityChannel& channel = c.intensityChannels[0];
    machine.setAnalogReadMs(kSlowReadMs);
    const double unread = channel.current;
    int64_t emptyBeforeAsk = -1;
    double whileLow = -1, afterHolds = -1, speedAdapted = -1, fastest = 0;
    machine.setTickHook([&](size_t ticks) {
        if (ticks == kAskTick) {
            machine.setQueueLevel(kLowQueueTicks);
            machine.setQueueLow(true);
            emptyBeforeAsk = machine.emptyQueuePeriods();
            window.tickNow();
        } else if (ticks == kHoldsTick) {
            whileLow = channel.current;
            machine.setQueueLevel(kFullQueueTicks);
            machine.setQueueLow(false);
        } else if (ticks == kHoldsTick + 1) {
            afterHolds = channel.current;
        } else if (ticks == kAdaptedTick) {
            speedAdapted = c.currentSpeed;
        }
        if (ticks < kAdaptedTick) {
            fastest = std::max(fastest, c.currentSpeed.load());
        }
    });
    testsupport::cutOnWorker(c, 40);
    machine.setTickHook(nullptr);

    EXPECT_EQ(whileLow, unread) << "no reading while the queue ran low";
    EXPECT_EQ(machine.emptyQueuePeriods(), emptyBeforeAsk) << "the card never went without a tick";
    EXPECT_EQ(afterHolds, kRawCurrent) << "read at the first sample the queue held enough for";
    EXPECT_LT(speedAdapted, fastest) << "the feed fell under the current over its limit";
}

// The seek holding its target and a jog with no button pressed never send a sample to hand over at;
// they sleep between their passes. The window asks at the first sleep and shows what the move read
// at the second, which also ends the move.
TEST_F(SpindleSamplerThreads, TheSeekAndAStandingJogTakeTheReadingsAsked) {
    struct StandingMove {
        const char* name;
        std::function<void(QorControlFeed&, testsupport::SimMachineDriver&)> run;
    };
    const StandingMove moves[] = {
        {"seek",
         [](QorControlFeed& c, testsupport::SimMachineDriver& machine) {
             testsupport::setUpBusSeekAxes(c, machine, 10);
             c.manualMotion();
         }},
        {"jog", [](QorControlFeed& c, testsupport::SimMachineDriver&) { c.jog(); }},
    };
    for (const StandingMove& move : moves) {
        SCOPED_TRACE(move.name);
        const std::unique_ptr<testsupport::FeedHarness> h = spindleTurning();
        QorControlFeed& c = h->controller();
        int sleeps = 0;
        double shown = -1;
        h->clock().setSleepHook([&] {
            if (++sleeps == 1) {
                window.tickNow();
            } else if (sleeps == 2) {
                window.tickNow();
                shown = g_spindle_current;
                c.manualStopRequested = true;
            }
        });
        std::thread worker([&] {
            // The machine held as the move's worker holds it.
            const ControllerUse work(ControllerHold::kWork);
            c.setRunning(true);
            move.run(c, *h->machine());
            c.setRunning(false);
        });
        worker.join();
        h->clock().setSleepHook(nullptr);

        EXPECT_EQ(shown, kRawCurrent) << "the window shows the reading the standing move took";
    }
}

}  // namespace
