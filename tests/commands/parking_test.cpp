// Parking: the route as a table of preferences and starting points, the worker on the recording
// controller (a stop after the lift, a running controller), the end-of-run wait for a free park
// position against a scripted master on a virtual clock, and under Xvfb the menu command's refusals,
// its failed post and the please-wait whose close stops the motion.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/message_window.h"
#include "app/worker_threads.h"
#include "commands/parking.h"
#include "commands/parking_route.h"
#include "config/qorcontrol_prefs.h"
#include "control/status_message.h"
#include "jobs/job.h"
#include "tests/commands/command_test_helpers.h"
#include "tests/commands/controller_moves.h"
#include "tests/commands/job_execution_fixture.h"
#include "tests/support/commands/command_harness.h"
#include "tests/support/commands/prompt_robot.h"
#include "tests/support/control/virtual_clock.h"
#include "tests/support/jobs/fake_shared_area_client.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using testsupport::FakeSharedAreaClient;
using testsupport::PromptAnswer;
using testsupport::PromptRobot;
using Lines = std::vector<std::string>;
using testsupport::movesOf;

constexpr int kVacuumPump = 3;

// "x y z a b c" with the angles in whole degrees; a move the stop check does not guard ends in " !".
std::string parkPointText(const PathPoint& p, bool unchecked = false) {
    char text[128];
    std::snprintf(text, sizeof text, "%g %g %g %g %g %g%s", p.x, p.y, p.z, std::round(p.a * 180 / M_PI),
                  std::round(p.b * 180 / M_PI), std::round(p.c * 180 / M_PI), unchecked ? " !" : "");
    return text;
}

Lines routeText(const std::vector<ParkMove>& route) {
    Lines lines;
    for (const ParkMove& move : route) {
        lines.push_back(parkPointText(move.point, !move.stopChecked));
    }
    return lines;
}

// Home at (10, 20, 50) with A 90, B 0, C 30 degrees; park at (500, 600, 5) with C 45.
void setParkPrefs(QorControlPrefs& prefs) {
    prefs.home_pos = {10, 20, 50};
    prefs.park_pos = {500, 600, 5};
    prefs.park_c_pos = 45;
    prefs.a_home_angle = 90;
    prefs.b_home_angle = 0;
    prefs.c_home_angle = 30;
    prefs.manual_speed = 200;
    std::strcpy(prefs.homing_seq, "ZXY");
}

PathPoint pointAt(double x, double y, double z, double aDegrees = 90, double bDegrees = 0,
                  double cDegrees = 30) {
    PathPoint p;
    p.x = x;
    p.y = y;
    p.z = z;
    p.a = aDegrees * M_PI / 180;
    p.b = bDegrees * M_PI / 180;
    p.c = cDegrees * M_PI / 180;
    return p;
}

TEST(ParkCmdRoute, TheRouteFollowsTheHomingSequenceAndAlwaysLiftsToTheHomeZ) {
    struct Case {
        const char* seq;
        bool autoPark;
        PathPoint from;
        Lines route;
    } cases[] = {
        // Home with the C home angle; the lift to home Z goes unchecked.
        {"ZXY",
         false,
         pointAt(100, 200, 0),
         {"100 200 50 90 0 30 !", "10 200 50 90 0 30", "10 20 50 90 0 30", "10 20 50 90 0 30",
          "10 20 50 90 0 30"}},
        // park_pos with park_c_pos, lifted to home Z all the same; the angles turn before X and Y.
        {"ZXY",
         true,
         pointAt(100, 200, 0),
         {"100 200 50 90 0 30 !", "100 200 50 90 0 45", "500 200 50 90 0 45", "500 600 50 90 0 45",
          "500 600 50 90 0 45", "500 600 5 90 0 45"}},
        {"ZYX",
         true,
         pointAt(100, 200, 50, 90, 0, 45),
         {"100 600 50 90 0 45", "500 600 50 90 0 45", "500 600 5 90 0 45"}},
        // B alone first, then the other angles.
        {"BZXY",
         true,
         pointAt(100, 200, 50, 0, 20, 0),
         {"100 200 50 0 0 0", "100 200 50 90 0 45", "500 200 50 90 0 45", "500 600 50 90 0 45",
          "500 600 50 90 0 45", "500 600 5 90 0 45"}},
        // Without X, Y alone; without Y, X alone.
        {"ZY",
         true,
         pointAt(100, 200, 50, 90, 0, 45),
         {"100 600 50 90 0 45", "500 600 50 90 0 45", "500 600 5 90 0 45"}},
        {"ZX",
         true,
         pointAt(100, 200, 50, 90, 0, 45),
         {"500 200 50 90 0 45", "500 600 50 90 0 45", "500 600 5 90 0 45"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.seq) + (c.autoPark ? " auto_park" : ""));
        testsupport::ScopedPrefs scoped;
        QorControlPrefs& prefs = *currentPrefs();
        setParkPrefs(prefs);
        prefs.auto_park = c.autoPark;
        EXPECT_EQ(routeText(parkRoute(c.from, parkTarget(prefs), prefs.home_pos.z, c.seq)), c.route);
    }
}

class ParkWorkerFixture {
  protected:
    ParkWorkerFixture() {
        setParkPrefs(*currentPrefs());
        currentPrefs()->auto_park = true;
        controller().mustHome = false;
        controller().setMachinePosition(pointAt(100, 200, 0));
    }
    ~ParkWorkerFixture() {
        testsupport::joinLastWorker();
        g_status_message.set(nullptr);
    }
    testsupport::RecordingController& controller() { return harness_.controller(); }
    Lines moves() { return movesOf(harness_.controller()); }

    testsupport::VirtualClock clock_;  // before the controller, which takes the clock in use
    testsupport::CommandHarness harness_;
};

class ParkCmd : public testing::Test, protected ParkWorkerFixture {
  protected:
    void runParkWorker() {
        ASSERT_TRUE(requestThread(parkThread, nullptr, false));
        testsupport::joinLastWorker();
    }
};

TEST_F(ParkCmd, TheWorkerParksBareOnTheFirstHeadAndSwitchesTheVacuumOff) {
    controller().currentTool = 2;
    controller().secondHeadActive = true;
    currentPrefs()->enable_x2_axis = true;
    controller().vacuumZoneCount = 1;
    controller().vacuumPumpOutput = kVacuumPump;
    controller().recordingDriver().writeOutput(kVacuumPump, true);

    runParkWorker();

    const Lines trace = controller().trace();
    ASSERT_GE(trace.size(), 3u);
    EXPECT_EQ(trace[0], "selectTool 0");
    EXPECT_EQ(trace[1], "swapHeads");
    ASSERT_EQ(moves().size(), 6u);
    EXPECT_EQ(moves().back(), "moveToPoint 500 600 5 1.5708 0 0.785398 200");
    EXPECT_FALSE(controller().recordingDriver().output(kVacuumPump));
    EXPECT_FALSE(controller().running);
    EXPECT_TRUE(g_worker_finished.load());
}

TEST_F(ParkCmd, AStopAfterTheLiftMovesNothingMoreAndTheWorkerFinishes) {
    controller().stopAfterCalls = 1;

    runParkWorker();

    EXPECT_EQ(moves(), Lines{"moveToPoint 100 200 50 1.5708 0 0.523599 200"});
    EXPECT_FALSE(controller().running);
    EXPECT_TRUE(g_worker_finished.load());
}

TEST_F(ParkCmd, ARunningControllerIsLeftAloneWithBothMarksSet) {
    controller().beginWork(controller().running);
    g_worker_started = false;

    runParkWorker();

    EXPECT_TRUE(g_worker_started.load());
    EXPECT_TRUE(g_worker_finished.load());
    EXPECT_TRUE(controller().trace().empty());
    controller().endWork(controller().running);
}

// The end of a run on a shared table, against a scripted master.
class ParkCmdWait : public ParkCmd {
  protected:
    ParkCmdWait() {
        currentPrefs()->shared_wa_enabled = true;
        master_.fallback = FakeSharedAreaClient::refusal();
    }
    // The master grants the park way at the park request of that attempt (each occupied attempt
    // also registers the head: two requests).
    void grantAtAttempt(int attempt) {
        master_.on_request = [this, attempt](const std::string& name) {
            if (name != "requestArea") {
                return;
            }
            const std::shared_ptr<const std::string> status = g_status_message.get();
            statuses_.push_back(status ? *status : "");
            g_status_message.set(nullptr);
            if (int(statuses_.size()) == 2 * attempt + 1) {
                master_.grants.push_back(FakeSharedAreaClient::area({0, 0, 0}, {1000, 1000, 100}));
            }
        };
    }

    FakeSharedAreaClient master_;
    Lines statuses_;  // the status text as each request began, cleared after reading
};

TEST_F(ParkCmdWait, AnOccupiedPositionIsToldEveryTenAttemptsWhileTheHeadKeepsItsPlace) {
    grantAtAttempt(21);

    moveToParkPosition(pointAt(500, 600, 5));

    std::vector<int> toldAt;
    for (size_t i = 0; i < statuses_.size(); ++i) {
        if (!statuses_[i].empty()) {
            EXPECT_EQ(statuses_[i], "Waiting shared work-area server: park position occupied.");
            toldAt.push_back(int(i) / 2);
        }
    }
    EXPECT_EQ(toldAt, (std::vector<int>{0, 10, 20}));
    EXPECT_EQ(master_.requestsOf("requestArea -1").size(), 21u);
    EXPECT_DOUBLE_EQ(clock_.sleptMilliseconds(), 21000);
    EXPECT_EQ(moves(), Lines{"moveToPoint 500 600 5 1.5708 0 0.523599 10000"});
    EXPECT_FALSE(g_status_message.get());
}

TEST_F(ParkCmdWait, TwoWaitingHeadsMoveClearOfTheOtherAreas) {
    currentPrefs()->shared_wa_x_plus_ext = 40;
    currentPrefs()->limit_max = {3000, 2000, 100};
    master_.waiting_counts = {2};
    master_.fallback.reset();
    master_.grants = {FakeSharedAreaClient::refusal()};

    moveToParkPosition(pointAt(500, 600, 5));

    // Backed off towards the home side by 2.5 x_plus_ext at the home height, then parked.
    EXPECT_EQ(moves(), (Lines{"moveTo 100 200 50 10000", "moveTo 0 200 50 10000", "moveTo 0 200 0 10000",
                              "moveToPoint 500 600 5 1.5708 0 0.523599 10000"}));
    EXPECT_DOUBLE_EQ(clock_.sleptMilliseconds(), 2000);
}

TEST_F(ParkCmdWait, AStopReturnsAtOnceWithoutMoving) {
    controller().stopAfterCalls = 0;

    moveToParkPosition(pointAt(500, 600, 5));

    EXPECT_TRUE(moves().empty());
    EXPECT_EQ(master_.requestsOf("requestArea").size(), 1u);
    EXPECT_EQ(clock_.sleepCount(), 0);
}

// The menu command under Xvfb with the main window.
class ParkCmdGui : public jobexec::JobExecutionGui {
  protected:
    void SetUp() override {
        JobExecutionGui::SetUp();
        setParkPrefs(*currentPrefs());
        controller().setMachinePosition(pointAt(100, 200, 0));
    }
    void TearDown() override {
        installParkPoster(nullptr);
        JobExecutionGui::TearDown();
    }
    Lines moves() { return movesOf(harness_.controller()); }
};

TEST_F(ParkCmdGui, DynamicParkModeRefusesTheCommand) {
    currentPrefs()->dynamic_park = true;
    PromptRobot robot({{"message_dialog", PromptAnswer::Ok}});

    activate("goto_park_position");

    EXPECT_EQ(robot.transcript(), Lines{stopMessage("Operation disabled in dynamic park mode !")});
    EXPECT_TRUE(moves().empty());
}

TEST_F(ParkCmdGui, AnAreaTheMasterDoesNotGrantMovesNothingAndTheHeadRegisters) {
    currentPrefs()->shared_wa_enabled = true;
    const FakeSharedAreaClient::Grant answers[] = {
        FakeSharedAreaClient::refusal(),
        FakeSharedAreaClient::area({0, 0, 0}, {400, 1000, 100}),  // park_pos.x 500 lies outside
    };
    for (const FakeSharedAreaClient::Grant& answer : answers) {
        SCOPED_TRACE(answer.granted);
        FakeSharedAreaClient master;
        master.grants = {answer};
        PromptRobot robot({{"message_dialog", PromptAnswer::Ok}});

        activate("goto_park_position");

        EXPECT_EQ(robot.transcript(), Lines{stopMessage("Cannot obtain requested area from shared server")});
        EXPECT_TRUE(moves().empty());
        EXPECT_EQ(master.requestsOf("requestArea"),
                  (Lines{std::string("requestArea 0 100 200 0 | 100 200 500 600") +
                             (answer.granted ? "" : " refused"),
                         "requestArea 0 100 200 0 | 100 200 100 200"}));
    }
}

TEST_F(ParkCmdGui, AFailedPostIsToldAndNothingMoves) {
    installParkPoster([](ThreadEntry, void*, bool, unsigned*) { return false; });
    PromptRobot robot({{"message_dialog", PromptAnswer::Ok}});

    activate("goto_park_position");

    EXPECT_EQ(robot.transcript(), Lines{stopMessage("Error: Cannot start park thread.")});
    EXPECT_TRUE(moves().empty());
}

TEST_F(ParkCmdGui, AGrantedParkMovesThereAndHidesThePleaseWait) {
    currentPrefs()->shared_wa_enabled = true;
    currentPrefs()->auto_park = true;
    FakeSharedAreaClient master;

    activate("goto_park_position");

    ASSERT_FALSE(moves().empty());
    EXPECT_EQ(moves().back(), "moveToPoint 500 600 5 1.5708 0 0.785398 200");
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(g_message_dialog));
    // The way to park_pos, then the head where it stands afterwards.
    ASSERT_EQ(master.requestsOf("requestArea").size(), 2u);
    EXPECT_EQ(master.log.back(), "requestArea 0 500 600 5 | 500 600 500 600");
}

// A controller whose moves last until a stop comes.
class EndlessParkController : public testsupport::RecordingController {
  public:
    void moveToPoint(const PathPoint& target, double speed) override {
        RecordingController::moveToPoint(target, speed);
        while (!stopRequested) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

TEST_F(ParkCmdGui, ClosingThePleaseWaitStopsTheMotion) {
    EndlessParkController endless;
    endless.mustHome = false;
    endless.setMachinePosition(pointAt(100, 200, 0));
    g_controller = &endless;
    PromptRobot robot({{"message_dialog", PromptAnswer::Close}});

    activate("goto_park_position");

    EXPECT_EQ(robot.transcript(), Lines{"message_dialog \"Parking: Please wait.\" [info] -> close"});
    EXPECT_TRUE(endless.stopRequested);
    // The stop this move never tested for is performed as the work ends: a reset, nothing moved.
    EXPECT_EQ(endless.trace(), (Lines{"moveToPoint 100 200 50 1.5708 0 0.523599 200", "delay 20",
                                      "setToolIntensity -0.000976562", "setSpindleSpeed -0.000976562"}));
    EXPECT_FALSE(endless.running);
    testsupport::joinLastWorker();
    g_controller = &controller();
}

}  // namespace
