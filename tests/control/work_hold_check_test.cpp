// The test builds' rule that only the holder of the work guard moves the machine: a moving tick of
// the published controller from any other thread ends the process, naming the thread; a test's own
// controller, never published, is not watched.
#include "control/controller_use.h"
#include "tests/support/control/feed_harness.h"

#include <gtest/gtest.h>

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

// A short move of the controller with the case's guard; the guard goes before the controller.
void moveUnder(const HoldCase& k) {
    testsupport::FeedHarness h;
    QorControl* const previous = g_controller;
    if (k.published) {
        g_controller = &h.controller();
    }
    {
        std::optional<ControllerUse> use;
        takeGuard(k.holder, use);
        h.controller().moveTo({10, 10, 0}, 100);
    }
    g_controller = previous;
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
            EXPECT_DEATH(moveUnder(k), "Work guard broken: thread .* sent a moving tick");
        }
    }
}

}  // namespace
