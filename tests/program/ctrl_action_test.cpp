/*
 * Checks the actions without running them: their dump, the queries made on them, translation,
 * reset and the limits of their fields. The first two tests go through sampleActions(), a list of
 * samples of the action classes, and the others build the few actions they need. Paths get the
 * closest look, since distance, rectangle and block queries are answered from their points, while
 * the other actions give fixed answers.
 */
#include "program/ctrl_action.h"
#include "program/dump_text.h"

#include "tests/program/action_samples.h"
#include "tests/program/dh_testing.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>

namespace {

TEST(CtrlAction, DumpOfEveryClassMatchesTheHandWrittenLines) {
    const std::vector<std::unique_ptr<CtrlAction>> actions = sampleActions();
    testing::internal::CaptureStdout();
    {
        // The writer lives in a block of its own, so it is gone before the captured output is
        // read.
        DumpText out(stdout);
        for (const auto& action : actions) {
            action->dump(out);
        }
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              testsupport::readFile(programDataFile("all_actions.dump")));
}

// The dynamic casts give the expected answers independently of the virtual queries. A new action
// class whose query disagrees with its type fails here, as soon as it is among the samples.
TEST(CtrlAction, ClassQueriesAndProgressLengths) {
    const std::vector<std::unique_ptr<CtrlAction>> actions = sampleActions();
    for (const auto& action : actions) {
        const bool moveTo = dynamic_cast<moveToAction*>(action.get()) != nullptr;
        const bool toolComp = dynamic_cast<toolCompAction*>(action.get()) != nullptr;
        const bool abort = dynamic_cast<abortAction*>(action.get()) != nullptr;
        const bool path = dynamic_cast<movePathAction*>(action.get()) != nullptr;
        const bool subprogram = dynamic_cast<subprogramAction*>(action.get()) != nullptr;
        EXPECT_EQ(action->isMoveTo(), moveTo) << action->N;
        EXPECT_EQ(action->isToolComp(), toolComp) << action->N;
        EXPECT_EQ(action->isAbort(), abort) << action->N;
        // 17 and 25 are the lengths of the sample path and the sample subprogram; other actions
        // add nothing to the progress.
        EXPECT_EQ(action->progressLength(), path ? 17 : subprogram ? 25 : 0) << action->N;
        if (!path) {
            // The largest double keeps an action without a path from being picked as the nearest,
            // and the huge rectangle shows that it is never inside one.
            EXPECT_EQ(action->distanceXY({0, 0, 0}), DBL_MAX) << action->N;
            EXPECT_FALSE(action->isInsideRect({{-1e9, -1e9, 0}, {1e9, 1e9, 0}}, true)) << action->N;
            EXPECT_FALSE(action->containsBlock(action->N)) << action->N;
        }
    }
}

// An empty path is wholly inside any rectangle, as no point lies outside, but has no point inside.
// The single point (3, 4) is hypot(3, 1) away from (0, 5). The three points measure 10 along X
// plus sqrt(10² + 10²) for the rising segment.
TEST(CtrlAction, PathQueriesOfEmptyOneAndManyPointPaths) {
    const PathPoint one[] = {samplePoint(3, 4, 50)};
    const PathPoint many[] = {samplePoint(0, 0, 0), samplePoint(10, 0, 0), samplePoint(10, 10, 10)};
    const ActionBox aroundOrigin{{-1, -1, 0}, {10, 0, 0}};  // bounds count as inside
    struct Case {
        const char* name;
        const PathPoint* points;
        int count;
        double perim;
        double distance;  // from (0, 5, 0)
        bool allInside;
        bool anyInside;
    };
    const Case cases[] = {
        {"empty", nullptr, 0, 0, DBL_MAX, true, false},
        {"one point", one, 1, 0, std::hypot(3, 1), false, false},
        // The first segment is nearest; the second's nearest 3-D point is its start.
        {"three points", many, 3, 10 + std::sqrt(200), 5, false, true},
    };
    for (const Case& c : cases) {
        const movePathAction path(1, c.points, c.count);
        EXPECT_DOUBLE_EQ(path.perim, c.perim) << c.name;
        EXPECT_DOUBLE_EQ(path.distanceXY({0, 5, 0}), c.distance) << c.name;
        EXPECT_EQ(path.isInsideRect(aroundOrigin, true), c.allInside) << c.name;
        EXPECT_EQ(path.isInsideRect(aroundOrigin, false), c.anyInside) << c.name;
    }
    const movePathAction path(1, many, 3);
    // The last point lies at Z10 and the box at Z0, so only X and Y decide.
    EXPECT_TRUE(path.isInsideRect({{0, 0, 0}, {10, 10, 0}}, true));
    // The nearest point of a rising segment is found in 3-D, its distance measured in XY.
    EXPECT_NEAR(path.distanceXY({10, 5, 5}), 0, 1e-12);
}

// Containment is a range from the first to the last number: 11 is inside although no point carries
// it, 9 and 13 are not.
TEST(CtrlAction, PathBlockNumbersNeverFallAndBoundContainment) {
    const PathPoint points[] = {samplePoint(0, 0, 0, 10), samplePoint(1, 0, 0, 10), samplePoint(2, 0, 0, 12)};
    const movePathAction path(1, points, 3);
    for (int n = 9; n <= 13; ++n) {
        EXPECT_EQ(path.containsBlock(n), n >= 10 && n <= 12) << n;
    }
    // A negative number counts as a large unsigned one: the point keeps it.
    const PathPoint falling[] = {samplePoint(0, 0, 0, 7), samplePoint(1, 0, 0, 3), samplePoint(2, 0, 0, -1)};
    const movePathAction raised(1, falling, 3);
    EXPECT_EQ(raised.pts[1].n, 7);
    EXPECT_EQ(raised.pts[2].n, -1);
    // Without points there is no range, so even block 0 is not contained.
    EXPECT_FALSE(movePathAction(1, nullptr, 0).containsBlock(0));
}

// A non-identity plane has its origin moved, 1 + 10 = 11 in X, and the moves after it keep their
// coordinates: they are relative to that plane and would otherwise shift twice. An identity plane
// is left alone and lets the following moves shift again.
TEST(CtrlAction, TranslateSkipsMovesAfterANonIdentityWorkplaneUntilAnIdentityOne) {
    const WorkFrame tilted({1, 2, 3}, {0, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1});
    const PathPoint pathPoints[] = {samplePoint(0, 0, 0), samplePoint(1, 1, 1)};
    std::vector<std::unique_ptr<CtrlAction>> list;
    list.push_back(std::make_unique<workPlanAction>(1, tilted));
    list.push_back(std::make_unique<moveToAction>(2, samplePoint(5, 5, 5), 100, false, false));
    list.push_back(std::make_unique<movePathAction>(3, pathPoints, 2));
    list.push_back(std::make_unique<probeAction>(4, samplePoint(5, 5, 5), 0, -1));
    list.push_back(std::make_unique<workPlanAction>(5, WorkFrame()));
    list.push_back(std::make_unique<movePathAction>(6, pathPoints, 2));
    list.push_back(std::make_unique<probeAction>(7, samplePoint(5, 5, 5), 0, -1));
    list.push_back(std::make_unique<moveToAction>(8, samplePoint(5, NAN, 5), 100, false, false));
    // Passed by reference through the whole list: a workplane changes it and the moves after it
    // read it, so the actions must be translated in program order.
    bool enabled = true;
    for (auto& action : list) {
        action->translate({10, 20, 30}, enabled);
    }
    const WorkFrame& moved = static_cast<workPlanAction&>(*list[0]).plane;
    EXPECT_EQ(moved.X0, 11);
    EXPECT_EQ(moved.Y0, 22);
    EXPECT_EQ(moved.Z0, 33);
    EXPECT_EQ(static_cast<moveToAction&>(*list[1]).loc.x, 5);
    EXPECT_EQ(static_cast<movePathAction&>(*list[2]).pts[1].y, 1);
    EXPECT_EQ(static_cast<probeAction&>(*list[3]).loc.z, 5);
    EXPECT_TRUE(static_cast<workPlanAction&>(*list[4]).plane.isIdentity());
    const movePathAction& path = static_cast<movePathAction&>(*list[5]);
    EXPECT_EQ(path.pts[0].x, 10);
    EXPECT_EQ(path.pts[1].z, 31);
    EXPECT_EQ(path.perim, std::sqrt(3.0));  // a translation keeps the length
    EXPECT_EQ(static_cast<probeAction&>(*list[6]).loc.y, 25);
    const PathPoint& last = static_cast<moveToAction&>(*list[7]).loc;
    EXPECT_EQ(last.x, 15);
    EXPECT_TRUE(std::isnan(last.y));  // an unset axis stays unset
    EXPECT_TRUE(enabled);
}

// A jump back over a loop resets its block with false. Zeroing the counter there would start the
// repeats anew on each pass, and the loop would not come to its end.
TEST(CtrlAction, FullResetZeroesLoopCountersAndAJumpResetKeepsThem) {
    loopAction loop(1, 10, 5);
    loop.counter = 3;
    loop.done = true;
    loop.reset(false);
    EXPECT_FALSE(loop.done);
    EXPECT_EQ(loop.counter, 3);
    loop.done = true;
    loop.reset(true);
    EXPECT_FALSE(loop.done);
    EXPECT_EQ(loop.counter, 0);
}

// Messages hold 255 characters and file names 512, and the rest is cut off. A null text becomes an
// empty one. A Z increment of -25 is limited to -10, while 2.5 is within range and stays.
TEST(CtrlAction, TextsAreCutToTheirFieldsAndZIncrementsClamped) {
    const std::string longText(600, 'x');
    EXPECT_EQ(std::string(messageAction(1, 0, longText.c_str()).msg), longText.substr(0, 255));
    EXPECT_EQ(std::string(subprogramAction(1, longText.c_str(), {}).filename), longText.substr(0, 512));
    EXPECT_EQ(std::string(loadProgramAction(1, 0, false, longText.c_str()).filename),
              longText.substr(0, 512));
    EXPECT_EQ(std::string(messageAction(1, 0, nullptr).msg), "");
    EXPECT_EQ(adjustmentOffsetAction(1, false, -25).z_incr, -10);
    EXPECT_EQ(adjustmentOffsetAction(1, false, 2.5).z_incr, 2.5);
}

}  // namespace
