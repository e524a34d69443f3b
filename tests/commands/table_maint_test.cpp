// Table maintenance: the two patterns as pure generators (hole order, passes, the zig-zag and the
// line mode, empty tables, no allocation on a nanometre spacing), the parameter checks, the workers
// on the recording controller (a stop ends the pattern, a running controller is left alone) and once
// on the Null Driver, and under Xvfb the menu commands: their guards in order, refused answers, and
// a drilling run with its please-wait.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/message_window.h"
#include "app/worker_threads.h"
#include "commands/table_maint.h"
#include "commands/table_maint_patterns.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller_feed.h"
#include "tests/commands/command_test_helpers.h"
#include "tests/commands/controller_moves.h"
#include "tests/commands/job_execution_fixture.h"
#include "tests/support/commands/command_harness.h"
#include "tests/support/commands/prompt_robot.h"
#include "tests/support/control/allocation_counter.h"
#include "tests/support/control/feed_harness.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Lines = std::vector<std::string>;
using testsupport::PromptAnswer;
using testsupport::PromptRobot;
using testsupport::PromptStep;

// Travel moves in the expected lists run at 10000, so the last number of a line tells a cutting
// move from a travel move.
constexpr double kDrillV = 25;  // mm/s, the drilling and milling speed of the pattern tests

// Gives "x y z speed". %g drops trailing zeros, so 25.0 prints as "25", and it keeps six
// significant digits, so the comparisons below are exact only to that precision.
std::string moveText(const TableMove& move) {
    char text[96];
    std::snprintf(text, sizeof text, "%g %g %g %g", move.point.x, move.point.y, move.point.z, move.speed);
    return text;
}

// Every move of a pattern (bounded, so a pattern that never ends fails instead of hanging).
Lines patternMoves(TablePattern& pattern, size_t bound = 1000) {
    Lines moves;
    TableMove move;
    // The bound is tested first, so next() is not called again once the limit is reached. Reading
    // advances the pattern itself, so a pattern can be listed only once.
    while (moves.size() < bound && pattern.next(move)) {
        moves.push_back(moveText(move));
    }
    return moves;
}

// Limits 0..100 in X and Y; Z0 0 with the home Z 0 (direction +1, safe Z -10) unless a test says
// otherwise; home at (5, 5, 0).
TableFrame squareTable(double homeZ = 0) {
    QorControlPrefs prefs;
    prefs.limit_min = {0, 0, -100};
    prefs.limit_max = {100, 100, 100};
    // The home's side of Z0 decides the working direction. Home Z 0 gives +1: depth 6 ends at Z 6
    // and the clearance of 10 puts the safe Z at -10. Home Z 50 gives -1: depth 4 ends at Z -4 and
    // the safe Z is +10.
    prefs.home_pos = {5, 5, homeZ};
    prefs.auto_z_clearance = 10;
    return tableFrame(prefs);
}

// The arguments follow the request's field order except for the speed, which sits between margin
// and passes and is fixed at kDrillV.
DrillRequest drilling(double spacing, double depth, double margin, double passes) {
    return {spacing, depth, margin, kDrillV, passes};
}

// With margin 20 the holes must lie in 20..80. Spacing 50 gives 20 and 70 on each axis, since 120
// is outside, so four holes are expected.
TEST(TableMaintPattern, HolesAreDrilledColumnByColumnWithRisingYThenHome) {
    DrillPattern pattern(drilling(50, 6, 20, 1), squareTable());
    Lines holes;
    for (const std::string& move : patternMoves(pattern)) {
        // A hole is visited at the safe Z twice, on approach and on the final lift. Both moves
        // have the same text, so comparing with the last entry keeps one line per hole. The move
        // home ends at Z 0 and does not match.
        if (move.find(" -10 10000") != std::string::npos && (holes.empty() || holes.back() != move)) {
            holes.push_back(move);
        }
    }
    EXPECT_EQ(holes, (Lines{"20 20 -10 10000", "20 70 -10 10000", "70 20 -10 10000", "70 70 -10 10000"}));
}

// Each pass adds 6 / 3 = 2 mm. The head returns at travel speed to the depth already cut (0, 2, 4)
// and drills only the new part at 25 (to 2, 4, 6), lifting to -10 after each pass.
TEST(TableMaintPattern, EachPassStartsAtTheDepthReachedAndEndsAtTheSafeZ) {
    // One hole at (50, 50): depth 6 in 3 passes from Z0 0, direction +1.
    DrillPattern pattern(drilling(100, 6, 50, 3), squareTable());
    EXPECT_EQ(patternMoves(pattern),
              (Lines{"50 50 -10 10000", "50 50 0 10000", "50 50 2 25", "50 50 -10 10000", "50 50 2 10000",
                     "50 50 4 25", "50 50 -10 10000", "50 50 4 10000", "50 50 6 25", "50 50 -10 10000",
                     "5 5 0 10000"}));
}

TEST(TableMaintPattern, DrillingAwayFromAHomeAboveTheTableGoesDownAndLiftsUp) {
    // Z0 0 below the home Z 50: direction -1, safe Z +10.
    DrillPattern pattern(drilling(100, 4, 50, 1), squareTable(50));
    EXPECT_EQ(patternMoves(pattern),
              (Lines{"50 50 10 10000", "50 50 0 10000", "50 50 -4 25", "50 50 10 10000", "5 5 50 10000"}));
}

TEST(TableMaintPattern, EmptyTablesOnlyGoHomeOrLiftAndGoHome) {
    // A margin of 60 leaves the range 60..40, which holds no hole. The drill pattern then gives
    // the move home alone, without a lift first.
    DrillPattern noHoles(drilling(50, 6, 60, 1), squareTable());
    EXPECT_EQ(patternMoves(noHoles), Lines{"5 5 0 10000"});

    TableFrame reversed = squareTable();
    reversed.min.x = 200;  // no line fits between 200 and 100
    for (double depth : {-2.0, 2.0}) {
        // The third argument is where the head stands. With no line to mill, the pattern still
        // lifts at that X and Y, to the safe Z -10 and not the given Z 7, before it goes home.
        EqualizePattern noLines({40, depth, kDrillV}, reversed, {30, 40, 7});
        EXPECT_EQ(patternMoves(noLines), (Lines{"30 40 -10 10000", "5 5 0 10000"})) << depth;
    }
}

// The sign of the depth picks the mode and its size gives the cut: -2 mills at Z +2 here because
// the direction is +1. Spacing 40 puts lines at X 0, 40 and 80, run down, up and down without
// leaving the material, so the lift comes at (80, 0).
TEST(TableMaintPattern, ANegativeDepthMillsOneZigZagAtTheCutDepth) {
    EqualizePattern pattern({40, -2, kDrillV}, squareTable(), {0, 0, 0});
    EXPECT_EQ(patternMoves(pattern),
              (Lines{"0 100 -10 10000", "0 100 2 25", "0 0 2 25", "40 0 2 25", "40 100 2 25", "80 100 2 25",
                     "80 0 2 25", "80 0 -10 10000", "5 5 0 10000"}));
}

// Spacing 60 puts lines at X 0 and 60, each milled from Y 0 to Y 100 with a lift before crossing
// to the next. The lift at (60, 100) is listed twice: once as the end of that line and once as the
// pattern's closing lift before home.
TEST(TableMaintPattern, APositiveDepthMillsEveryLineUpwardAndLiftsBetweenThem) {
    EqualizePattern pattern({60, 2, kDrillV}, squareTable(50), {0, 0, 0});
    EXPECT_EQ(patternMoves(pattern),
              (Lines{"0 0 10 10000", "0 0 -2 25", "0 100 -2 25", "0 100 10 10000", "60 0 10 10000",
                     "60 0 -2 25", "60 100 -2 25", "60 100 10 10000", "60 100 10 10000", "5 5 50 10000"}));
}

// At this spacing a 100 mm table has about 1e11 columns, so a pattern that built its moves in
// advance could not finish. Moves have to be worked out one at a time from a small state.
TEST(TableMaintPattern, ANanometreSpacingHandsOutMovesWithoutAllocating) {
    DrillPattern drill(drilling(1e-9, 6, 0, 1000), squareTable());
    EqualizePattern lines({1e-9, 2, kDrillV}, squareTable(), {0, 0, 0});
    EqualizePattern zigZag({1e-9, -2, kDrillV}, squareTable(), {0, 0, 0});
    for (TablePattern* pattern : {static_cast<TablePattern*>(&drill), static_cast<TablePattern*>(&lines),
                                  static_cast<TablePattern*>(&zigZag)}) {
        TableMove move;
        int moves = 0;
        double lastX = -1;
        // Taken after the three patterns are built, so the count covers only the calls to next().
        const testsupport::AllocationMark mark;
        while (moves < 1000 && pattern->next(move)) {
            ++moves;
            lastX = move.point.x;
        }
        EXPECT_EQ(mark.allocationsSince(), 0);
        EXPECT_EQ(moves, 1000);
        // Proves the real spacing was used. The line mode needs four moves per line, so 1000 moves
        // reach about 2.5e-7 mm; the zig-zag needs two and reaches about 5e-7. The drill, with
        // 1000 passes, is still in its first hole at X 0.
        EXPECT_LT(lastX, 1e-6);
    }
}

TEST(TableMaintPattern, TheAnswersAreCheckedAfterConversion) {
    // Comparisons with NaN are false, so a check that only looks for values outside a range would
    // let it through. That is why each field has a NaN row of its own.
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    struct DrillCase {
        // The lengths are multiplied by units before the limits are tested, so 0.05 is accepted at
        // 25.4 although it is below 1 as typed. The speed is typed in m/min: 1500 * 1000 / 60 =
        // 25000 mm/s.
        double spacing, depth, margin, speed, passes, units;
        bool accepted;
    } drillCases[] = {
        {50, 50, 20, 1500, 1, 1, true},       // 25000 mm/s is the limit
        {50, 50, 20, 1500.1, 1, 1, false},    // just above it
        {50, 50, 20, -0.1, 1, 1, false},      //
        {0.5, 50, 20, 0.25, 1, 1, false},     // spacing below 1 mm
        {1, 50, 0, 0.25, 1, 1, true},         //
        {0.05, 50, 0, 0.25, 1, 25.4, true},   // 1.27 mm
        {0.03, 50, 0, 0.25, 1, 25.4, false},  // 0.762 mm
        {50, 50, -1, 0.25, 1, 1, false},      // margin below 0
        {nan, 50, 20, 0.25, 1, 1, false},    {50, nan, 20, 0.25, 1, 1, false},
        {50, 50, nan, 0.25, 1, 1, false},    {50, 50, 20, nan, 1, 1, false},
        {50, 50, 20, 0.25, nan, 1, false},   {50, inf, 20, 0.25, 1, 1, false},
        {50, 50, 20, 0.25, inf, 1, false},
    };
    for (const DrillCase& c : drillCases) {
        DrillRequest request;
        EXPECT_EQ(drillRequestFrom(c.spacing, c.depth, c.margin, c.speed, c.passes, c.units, request),
                  c.accepted)
            << c.spacing << " " << c.depth << " " << c.margin << " " << c.speed << " " << c.passes;
    }
    DrillRequest converted;
    // Units of 10 scale the three lengths but not the speed, which is 1.2 * 1000 / 60 = 20 mm/s.
    // The passes lose their fraction, so 2.7 becomes 2.
    ASSERT_TRUE(drillRequestFrom(2, 3, 4, 1.2, 2.7, 10, converted));
    EXPECT_EQ(converted.spacing, 20);
    EXPECT_EQ(converted.depth, 30);
    EXPECT_EQ(converted.margin, 40);
    EXPECT_DOUBLE_EQ(converted.speed, 20);
    EXPECT_EQ(converted.passes, 2);
    // Zero or negative passes are not refused but raised to one, unlike NaN and infinity above.
    for (double passes : {0.0, -5.0}) {
        ASSERT_TRUE(drillRequestFrom(2, 3, 4, 1.2, passes, 10, converted));
        EXPECT_EQ(converted.passes, 1);
    }

    // Equalizing has no 1 mm floor: a spacing only has to be above 0, so 1e-9 passes. A negative
    // depth is valid too, since it selects the zig-zag. The speed limit is the same as for
    // drilling.
    struct EqualizeCase {
        double spacing, depth, speed;
        bool accepted;
    } equalizeCases[] = {
        {40, 20, 1500, true},  {40, 20, 1500.1, false}, {0, 20, 0.1, false},   {-1, 20, 0.1, false},
        {1e-9, -2, 0.1, true}, {nan, 20, 0.1, false},   {40, nan, 0.1, false}, {40, 20, nan, false},
    };
    for (const EqualizeCase& c : equalizeCases) {
        EqualizeRequest request;
        EXPECT_EQ(equalizeRequestFrom(c.spacing, c.depth, c.speed, 1, request), c.accepted)
            << c.spacing << " " << c.depth << " " << c.speed;
    }
}

// The workers on the recording controller: limits 0..100, Z0 0 and home Z 0 (direction +1), the
// clearance 10.
class TableMaintWorker : public testing::Test {
  protected:
    // harness_ is a member, so it is fully built before this body runs and controller() can be
    // used here.
    TableMaintWorker() {
        QorControlPrefs& prefs = *currentPrefs();
        prefs.limit_min = {0, 0, -100};
        prefs.limit_max = {100, 100, 100};
        prefs.home_pos = {5, 5, 0};
        prefs.auto_z_clearance = 10;
        controller().mustHome = false;
    }
    // The body of a destructor runs before the members are destroyed, so a worker still running is
    // joined while the harness and its controller exist.
    ~TableMaintWorker() override { testsupport::joinLastWorker(); }
    testsupport::RecordingController& controller() { return harness_.controller(); }
    Lines moves() { return testsupport::movesOf(controller()); }
    // The request is passed as a bare pointer to the caller's local variable, so the worker must
    // be joined before this returns. A failed ASSERT here leaves only run(), not the test that
    // called it.
    void run(ThreadEntry worker, void* request) {
        ASSERT_TRUE(requestThread(worker, request, false));
        testsupport::joinLastWorker();
    }

    testsupport::CommandHarness harness_;
};

TEST_F(TableMaintWorker, DrillingWalksTheGridAndEndsIdleAtHome) {
    DrillRequest request = drilling(100, 6, 50, 1);

    run(drillTableThread, &request);

    EXPECT_EQ(moves(), (Lines{"moveTo 50 50 -10 10000", "moveTo 50 50 0 10000", "moveTo 50 50 6 25",
                              "moveTo 50 50 -10 10000", "moveTo 5 5 0 10000"}));
    EXPECT_FALSE(controller().running);
    EXPECT_TRUE(g_worker_finished.load());
}

TEST_F(TableMaintWorker, AStopAfterMoveNEndsThePatternWithoutGoingHome) {
    // The zig-zag's moves: the approach, three lines of two, the lift and home.
    const Lines all = {"moveTo 0 100 -10 10000", "moveTo 0 100 2 25",     "moveTo 0 0 2 25",
                       "moveTo 40 0 2 25",       "moveTo 40 100 2 25",    "moveTo 80 100 2 25",
                       "moveTo 80 0 2 25",       "moveTo 80 0 -10 10000", "moveTo 5 5 0 10000"};
    // The stops fall after the approach, in the middle of the zig-zag, after the last milled line
    // and after the lift. With 4 the list must end at "40 0 2 25": neither the lift nor the move
    // home may follow a stop.
    for (int n : {1, 4, 7, 8}) {
        SCOPED_TRACE(n);
        // The controller is shared by all rounds, so the trace and the stop left by the previous
        // round are cleared before the next one is armed.
        controller().clearTrace();
        controller().stopRequested = false;
        controller().stopAfterCalls = n;
        EqualizeRequest request{40, -2, kDrillV};

        run(equalizeTableThread, &request);

        EXPECT_EQ(moves(), Lines(all.begin(), all.begin() + n));
        EXPECT_FALSE(controller().running);
    }
}

TEST_F(TableMaintWorker, ARunningControllerIsLeftAloneWithBothMarksSet) {
    DrillRequest drill = drilling(50, 6, 20, 1);
    EqualizeRequest equalize{40, 2, kDrillV};
    const std::pair<ThreadEntry, void*> workers[] = {{drillTableThread, &drill},
                                                     {equalizeTableThread, &equalize}};
    for (const auto& [worker, request] : workers) {
        // The controller is marked running before the worker starts, as if other work held it.
        controller().beginWork(controller().running);
        // Cleared so that the mark checked below can only come from this worker. A refused worker
        // still has to report that it started and finished.
        g_worker_started = false;

        run(worker, request);

        EXPECT_TRUE(g_worker_started.load());
        EXPECT_TRUE(g_worker_finished.load());
        // The whole trace is checked and not just the moves, so any recorded call to the
        // controller fails the test.
        EXPECT_TRUE(controller().trace().empty());
    }
    controller().endWork(controller().running);
}

// Drilling on the simulation controller, the Null Driver in simulated time: the head reaches the
// hole's depth and ends idle at home.
TEST(TableMaintNullDriver, DrillingReachesTheDepthAndEndsAtHome) {
    testsupport::FeedHarness h(testsupport::HarnessMachine::Simulation, [](QorControlPrefs& p) {
        p.limit_min = {0, 0, -50};
        p.limit_max = {100, 100, 50};
        // The home Z 30 lies above Z0 0, so the direction is -1 and the depth of 5 is reached at Z
        // -5, in two passes of 2.5.
        p.home_pos = {10, 20, 30};
        p.auto_z_clearance = 10;
        p.enable_mode_3d = true;
    });
    QorControlFeed& c = h.controller();
    ASSERT_TRUE(c.initialised);
    c.mustHome = false;
    DrillRequest request = drilling(100, 5, 50, 2);
    // The worker function is called directly on this thread, so nothing needs joining. The global
    // is cleared straight afterwards because the controller belongs to h and goes away with it.
    g_controller = &c;
    drillTableThread(&request);
    g_controller = nullptr;

    EXPECT_TRUE(g_worker_finished.load());
    EXPECT_FALSE(c.running);
    // Drilling goes towards smaller Z here, so the deepest point is the minimum. Without samples
    // the value stays infinite and the check below fails.
    double deepest = HUGE_VAL;
    for (const PathPoint& p : h.samples()) {
        deepest = std::min(deepest, p.z);
    }
    EXPECT_NEAR(deepest, -5, 0.01);
    const PathPoint end = h.position();
    EXPECT_NEAR(end.x, 10, 0.01);
    EXPECT_NEAR(end.y, 20, 0.01);
    EXPECT_NEAR(end.z, 30, 0.01);
}

// The menu commands under Xvfb with the main window.
class TableMaintGui : public jobexec::JobExecutionGui {
  protected:
    void SetUp() override {
        JobExecutionGui::SetUp();
        // Set after the base SetUp, so nothing it writes can replace these values. 3D mode, auto Z
        // control and a clearance above 0 are what the commands' guards ask for, so tests that
        // change nothing get as far as the prompts.
        QorControlPrefs& prefs = *currentPrefs();
        prefs.limit_min = {0, 0, -100};
        prefs.limit_max = {100, 100, 100};
        prefs.home_pos = {5, 5, 0};
        prefs.enable_mode_3d = true;
        prefs.auto_z_control = true;
        prefs.auto_z_clearance = 10;
    }
    Lines moves() { return testsupport::movesOf(controller()); }
};

const char* const kTableCommands[] = {"drill_cutting_table", "equalize_cutting_table"};

TEST_F(TableMaintGui, TheGuardsRefuseInTheirOrderBeforeAnyPrompt) {
    // Each case leaves every later guard failing too, so only the order lets its own text through.
    struct Case {
        // Repairs only the guard that refused in the row before, and the repairs add up, so the
        // rows must stay in this order. The last row turns auto Z control on but leaves the
        // clearance at 0, which gives the same text as the row above it.
        std::function<void(QorControlPrefs&)> prepare;
        const char* text;
    } cases[] = {
        {[this](QorControlPrefs&) { controller().beginWork(controller().running); },
         "Controller is running !"},
        {[this](QorControlPrefs&) { controller().endWork(controller().running); },
         "Operation disabled with shared-workarea/multi-heads !"},
        {[](QorControlPrefs& p) { p.shared_wa_enabled = false; },
         "Error: Z Axis / 3D Mode isn't enabled !\n"},
        {[](QorControlPrefs& p) { p.enable_mode_3d = true; },
         "Error: Auto Z control + Clearance isn't enabled !\n"},
        {[](QorControlPrefs& p) { p.auto_z_control = true; },
         "Error: Auto Z control + Clearance isn't enabled !\n"},
    };
    for (const char* command : kTableCommands) {
        SCOPED_TRACE(command);
        QorControlPrefs& prefs = *currentPrefs();
        // Breaks every preference guard again, because the rows have repaired most of them by the
        // time the second command is tried.
        prefs.shared_wa_enabled = true;
        prefs.enable_mode_3d = false;
        prefs.auto_z_control = false;
        prefs.auto_z_clearance = 0;
        for (const Case& c : cases) {
            c.prepare(prefs);
            PromptRobot robot({{"message_dialog", PromptAnswer::Ok}});

            activate(command);

            // The transcript must hold this one message, so neither a second refusal nor a value
            // prompt may appear.
            EXPECT_EQ(robot.transcript(), Lines{stopMessage(c.text)});
        }
        controller().endWork(controller().running);
    }
    EXPECT_TRUE(controller().trace().empty());
}

// The checks through the real prompts: one answer refused, the others as offered. The numeric field
// takes no letters, so "nan" arrives as an empty answer, read as 0.
TEST_F(TableMaintGui, ARefusedAnswerEndsTheCommandWithItsError) {
    struct Case {
        const char* command;
        // All the prompts are answered before any check is made, so even a bad first answer is
        // refused only after the last prompt: five for drilling, three for equalizing.
        int prompts;
        // Counts from 0 in the order asked: spacing, depth, margin, speed, passes for drilling,
        // and spacing, depth, speed for equalizing.
        int at;
        const char* typed;
        const char* refusal;
    } cases[] = {
        {"drill_cutting_table", 5, 0, "0.5", "Invalid grid parameters !\n"},
        {"drill_cutting_table", 5, 0, "nan", "Invalid grid parameters !\n"},
        {"drill_cutting_table", 5, 2, "-1", "Invalid grid parameters !\n"},
        {"drill_cutting_table", 5, 3, "1500.1", "Invalid grid parameters !\n"},
        {"equalize_cutting_table", 3, 0, "0", "Invalid parameters !\n"},
        {"equalize_cutting_table", 3, 0, "nan", "Invalid parameters !\n"},
        {"equalize_cutting_table", 3, 2, "1500.1", "Invalid parameters !\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " prompt " + std::to_string(c.at) + " " + c.typed);
        std::vector<PromptStep> script;
        for (int i = 0; i < c.prompts; ++i) {
            // For the row with at 2 and "-1", prompts 0, 1, 3 and 4 are confirmed with their
            // offered values and only the margin is typed, so the refusal can come from that
            // answer alone.
            script.push_back(i == c.at ? PromptStep{"value_dialog", PromptAnswer::Value, c.typed}
                                       : PromptStep{"value_dialog", PromptAnswer::Ok});
        }
        script.push_back({"message_dialog", PromptAnswer::Ok});
        PromptRobot robot(script);

        activate(c.command);

        EXPECT_TRUE(robot.done());
        // Calling back() on an empty transcript would be undefined, so the test stops here in that
        // case.
        ASSERT_FALSE(robot.transcript().empty());
        EXPECT_EQ(robot.transcript().back(), stopMessage(c.refusal));
    }
    EXPECT_TRUE(moves().empty());
}

TEST_F(TableMaintGui, ACancelEndsTheCommandWithoutAWord) {
    // The second of the five prompts is cancelled. The script has no step for a message dialog,
    // and done() shows that both prompts did appear.
    PromptRobot robot({{"value_dialog", PromptAnswer::Ok}, {"value_dialog", PromptAnswer::Cancel}});

    activate("drill_cutting_table");

    EXPECT_TRUE(robot.done());
    EXPECT_TRUE(moves().empty());
}

// A recording controller whose first move waits until the test opens its gate, so the please-wait is
// on screen while the worker works.
class MoveGatedController : public testsupport::RecordingController {
  public:
    // Runs on the worker's thread. The wait gives up after 10 seconds, so a please-wait that does
    // not appear leads to failed checks and not to a hang. Once open is set, later moves pass
    // straight through.
    void moveTo(const point3d& target, double speed) override {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!open && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        RecordingController::moveTo(target, speed);
    }
    // Atomic because the GTK thread sets it while the worker's thread polls it.
    std::atomic<bool> open{false};
};

// The please-wait is read, never closed: a closed one stops the drilling.
struct DrillingWatch {
    // Emptied by the timer once the script is used up, so a null pointer means that every prompt
    // was answered.
    std::unique_ptr<PromptRobot> robot;
    // Not owned: it points at the controller on the test's stack.
    MoveGatedController* gated;
    std::string notice;
};

gboolean openGateUnderNotice(gpointer data) {
    auto* watch = static_cast<DrillingWatch*>(data);
    // The robot is removed before the please-wait is looked at, so it is no longer there to act on
    // that dialog. Both steps can happen in the same tick.
    if (watch->robot && watch->robot->done()) {
        watch->robot.reset();
    }
    // g_message_dialog may still be null, so it is tested before its visibility. The test of open
    // makes the text be read only once.
    if (!watch->robot && g_message_dialog && GTK_WIDGET_VISIBLE(g_message_dialog) && !watch->gated->open) {
        watch->notice = gtk_label_get_text(GTK_LABEL(lookup_widget(g_message_dialog, "info_label")));
        // Opened only after the text is stored, because from here on the worker can finish and the
        // please-wait can be hidden.
        watch->gated->open = true;
    }
    // TRUE keeps the timer alive until the test removes it by its id; FALSE would destroy the
    // source and leave that id stale.
    return TRUE;
}

TEST_F(TableMaintGui, DrillingAsksConvertsAndWaitsForTheWorkerBehindItsPleaseWait) {
    // Units of 10 turn the answers below into spacing 100, depth 6 and margin 50 mm. The speed is
    // not scaled by them: 1.5 m/min is 25 mm/s. Two passes then end at Z 3 and Z 6.
    currentPrefs()->length_units = 10;
    MoveGatedController gated;
    gated.mustHome = false;
    g_controller = &gated;
    DrillingWatch watch{std::make_unique<PromptRobot>(std::vector<PromptStep>{
                            {"value_dialog", PromptAnswer::Value, "10"},  // 100 mm: one hole
                            {"value_dialog", PromptAnswer::Value, "0.6"},
                            {"value_dialog", PromptAnswer::Value, "5"},
                            {"value_dialog", PromptAnswer::Value, "1.5"},
                            {"value_dialog", PromptAnswer::Value, "2"}}),
                        &gated,
                        {}};
    // Started before the command, because activate() returns only when the drilling is over; the
    // timer has to run from the main loop inside it.
    const guint gate = g_timeout_add(10, openGateUnderNotice, &watch);

    activate("drill_cutting_table");

    EXPECT_FALSE(watch.robot) << "every prompt answered";
    EXPECT_EQ(watch.notice, "Drilling suction holes: Please wait !\n");
    EXPECT_EQ(testsupport::movesOf(gated),
              (Lines{"moveTo 50 50 -10 10000", "moveTo 50 50 0 10000", "moveTo 50 50 3 25",
                     "moveTo 50 50 -10 10000", "moveTo 50 50 3 10000", "moveTo 50 50 6 25",
                     "moveTo 50 50 -10 10000", "moveTo 5 5 0 10000"}));
    EXPECT_FALSE(gated.running);
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(g_message_dialog));
    // The worker must be gone before g_controller is switched back and gated leaves scope, since
    // it works on that object.
    testsupport::joinLastWorker();
    g_controller = &controller();
    // The timer holds a pointer to watch on this stack, so it must not outlive the test.
    g_source_remove(gate);
}

}  // namespace
