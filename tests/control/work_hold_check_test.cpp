// The test builds' rule that only the holder of the work guard moves the machine: a moving tick of
// the published controller from any other thread ends the process, naming the thread, whichever
// path sends it (a run, the homing, the manual motion, the C turn, the gantry alignment, the
// keep-alive); a test's own controller, never published, is not watched.
#include "control/controller_use.h"
#include "tests/control/bus_homing_fixture.h"
#include "tests/control/pulse_homing_fixture.h"
#include "tests/support/control/feed_harness.h"
#include "tests/support/control/seek_machines.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <thread>

namespace {

enum class Holder {
    None,            // no guard at all
    Brief,           // a look, not machine work
    Work,            // the work guard, taken on the moving thread
    WorkElsewhere,   // the work guard, taken on another thread and kept there
    WorkHandedHere,  // the work guard, taken on another thread and handed to the moving one
};

struct HoldCase {
    const char* name;
    bool published;
    Holder holder;
    bool allowed;
};

// Takes the guard the case asks for; the ones taken on another thread are taken there.
void takeGuard(Holder holder, std::optional<ControllerUse>& use) {
    switch (holder) {
        case Holder::None:
            break;
        case Holder::Brief:
            use.emplace(ControllerHold::kBrief);
            break;
        case Holder::Work:
            use.emplace(ControllerHold::kWork);
            break;
        case Holder::WorkElsewhere:
        case Holder::WorkHandedHere:
            std::thread([&use] { use.emplace(ControllerHold::kWork); }).join();
            if (holder == Holder::WorkHandedHere) {
                use->holdOnThisThread();
            }
            break;
    }
}

constexpr const char* kBroken = "Work guard broken: thread .* sent a moving tick";

// The path run on c with the guard asked for; the guard goes before the controller.
void runUnder(QorControl& c, bool published, Holder holder, const std::function<void(QorControl&)>& path) {
    QorControl* const previous = g_controller;
    if (published) {
        g_controller = &c;
    }
    {
        std::optional<ControllerUse> use;
        takeGuard(holder, use);
        path(c);
    }
    g_controller = previous;
}

// A short move of the controller with the case's guard.
void moveUnder(const HoldCase& k) {
    testsupport::FeedHarness h;
    runUnder(h.controller(), k.published, k.holder, [](QorControl& c) { c.moveTo({10, 10, 0}, 100); });
}

TEST(WorkHoldCheck, AMovingTickOfThePublishedControllerNeedsTheWorkGuardOnItsThread) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const HoldCase cases[] = {
        {"published, no guard", true, Holder::None, false},
        {"published, a brief guard", true, Holder::Brief, false},
        {"published, the work guard", true, Holder::Work, true},
        {"published, the work guard on another thread", true, Holder::WorkElsewhere, false},
        {"published, the work guard handed to the moving thread", true, Holder::WorkHandedHere, true},
        {"never published, no guard", false, Holder::None, true},
    };
    for (const HoldCase& k : cases) {
        SCOPED_TRACE(k.name);
        if (k.allowed) {
            moveUnder(k);
        } else {
            EXPECT_DEATH(moveUnder(k), kBroken);
        }
    }
}

// A path that moves the published controller outside a run's samples: the machine built standing
// ready for it, then the path itself.
struct PathRow {
    const char* name;
    std::function<QorControl&()> build;
    std::function<void(QorControl&)> run;
};

// Under the work guard the path runs through; without it, its first moving tick ends the process.
void expectGuarded(const PathRow& row) {
    SCOPED_TRACE(row.name);
    runUnder(row.build(), true, Holder::Work, row.run);
    EXPECT_DEATH(runUnder(row.build(), true, Holder::None, row.run), kBroken);
}

// The manual motion marked running, its target moved to X x once it has begun and its stop asked
// after stopMs, as the operator moves and ends it.
QorControl& seeking(QorControl& k, stoptest::EventClock& clock, double x, double stopMs) {
    constexpr double kBegunMs = 50;
    k.beginWork(k.running);
    clock.after(kBegunMs, [&k, x] { k.lastCommandedPoint.x = x; });
    clock.after(stopMs, [&k] { k.manualStopRequested = true; });
    return k;
}

class WorkHoldCheckBus : public bushoming::BusHomingTest {
  protected:
    // Homed, marked running as its worker marks it.
    QorControl& standing(std::initializer_list<int> enabled) {
        QorControl& k = build(enabled);
        k.mustHome = false;
        k.beginWork(k.running);
        return k;
    }
};

TEST_F(WorkHoldCheckBus, EveryPathThatTicksOutsideARunNeedsTheWorkGuard) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const PathRow rows[] = {
        {"the homing", [this]() -> QorControl& { return build({kAxisX}); },
         [](QorControl& k) { k.homeAll(); }},
        {"the manual motion",
         [this]() -> QorControl& {
             build({kAxisX, kAxisY}).mustHome = false;
             testsupport::setUpBusSeekAxes(c(), m(), 10);
             return seeking(c(), clock, 11, 300);
         },
         [](QorControl& k) { k.manualMotion(); }},
        {"the C turn",
         [this]() -> QorControl& {
             return standing({kAxisX, kAxisC});
         },
         [](QorControl& k) { k.positionCAxis(0.01, nullptr); }},
        {"the gantry alignment",
         [this]() -> QorControl& {
             QorControl& k = standing({kAxisX});
             addSlave(kAxisX, 6, 40, false).position = axis(kAxisX).position - 100;
             return k;
         },
         [](QorControl& k) { EXPECT_TRUE(k.checkGantryAlignment()); }},
        {"the keep-alive", [this]() -> QorControl& { return standing({kAxisX}); },
         [](QorControl& k) { static_cast<QorControlFeed&>(k).QorControlFeed::keepDrivesAlive(); }},
    };
    for (const PathRow& row : rows) {
        expectGuarded(row);
    }
}

class WorkHoldCheckPulse : public pulsehoming::PulseHomingTest {
  protected:
    std::optional<testsupport::PulseSeekMachine> seek;
};

TEST_F(WorkHoldCheckPulse, EveryPathThatStepsOutsideARunNeedsTheWorkGuard) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const PathRow rows[] = {
        {"the homing",
         [this]() -> QorControl& {
             rebuild();
             return *c;
         },
         [](QorControl& k) { k.homeAll(); }},
        {"the manual motion",
         [this]() -> QorControl& { return seeking(seek.emplace(10).controller(), clock, 10.5, 400); },
         [](QorControl& k) { k.manualMotion(); }},
        {"the C turn",
         [this]() -> QorControl& {
             rebuild();
             c->mustHome = false;
             axis(kAxisC).enabled = true;
             return *c;
         },
         [](QorControl& k) { k.positionCAxis(0.05, nullptr); }},
    };
    for (const PathRow& row : rows) {
        expectGuarded(row);
    }
}

}  // namespace
