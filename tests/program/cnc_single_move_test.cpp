// The single moves on the recording controller: the positioning move (cut short, without the chain,
// outside the limits), homing, probing and tool measuring.
#include "config/toolbox_current.h"
#include "control/status_message.h"
#include "program/motion_actions.h"
#include "tests/program/dh_testing.h"
#include "tests/program/run_testing.h"
#include "tests/support/control/unowned.h"
#include "tests/support/program/fake_tool_measuring.h"

namespace {

using Trace = std::vector<std::string>;

// Executes one action at a time on the recording controller, with a context of the fixture's own
// instead of a program's run loop. The DH chain, the suspended kinematics and the status message
// are globals, so the fixture clears them around each test.
class CncSingleMove : public CncRunFixture {
  protected:
    // The result is the action's own: false when the run may go on, true when it has to end, as
    // after a failed measurement.
    bool run(CtrlAction& action) { return action.execute(&controller, &context); }

    CncSingleMove() {
        controller.splineInterpolator = false;
        g_status_message.set(nullptr);
    }
    // Runs after a failed assertion too, so a chain set by one test cannot bend the moves of the
    // next.
    ~CncSingleMove() override {
        setActiveDhChain(nullptr);
        g_kinematics_suspended = false;
    }
    // With no message set the getter gives null, which reads here as an empty text.
    std::string status() const {
        auto text = g_status_message.get();
        return text ? *text : "";
    }

    // Lives for the whole test, so the tool length or a switched kinematics left by one action is
    // what the next one finds.
    ActionContext context;
};

// With radius 2 the move ends 5 * 2 = 10 mm before its target: X15 stops at X5. X9 is shorter than
// those 10 mm, so nothing is sent, yet the action still counts as done.
TEST_F(CncSingleMove, ATruncatedMoveStopsFiveRadiiShortOrIsSkipped) {
    controller.currentTool = 2;
    controller.tools[2].radius = 2;
    struct Case {
        double x;
        Trace trace;
    };
    for (const Case& c : {Case{9, {}}, Case{15, {"moveToPoint 5 0 0 0 0 0 100"}}}) {
        controller.clearTrace();
        // Both cases start at the origin, so X is the full length of the move.
        controller.setMachinePosition({});
        moveToAction move(1, point(c.x, 0, 0), 100, true, false);
        EXPECT_FALSE(run(move)) << c.x;
        EXPECT_TRUE(move.done);
        EXPECT_EQ(controller.trace(), c.trace) << c.x;
    }
}

// The last constructor argument selects a move without the chain. Such a move sends its target
// unchanged, then leaves the chain and the tool length as they were and sets kinematics_switched;
// the following move with the chain clears that flag.
TEST_F(CncSingleMove, AMoveWithoutTheChainLeavesTcpAsItWas) {
    setActiveDhChain(chainFromText("0 0 H 0 1 0\n"));
    context.tool_length = 30;
    moveToAction plain(1, point(10, 0, 0), 100, false, true);
    EXPECT_FALSE(run(plain));
    EXPECT_EQ(controller.trace(), Trace{"moveToPoint 10 0 0 0 0 0 100"}) << "no tool point, no length";
    EXPECT_TRUE(tcpChain());
    EXPECT_EQ(context.tool_length, 30);
    EXPECT_TRUE(context.kinematics_switched) << "the next path starts from the machine";

    controller.clearTrace();
    moveToAction withChain(2, point(10, 0, 0), 100, false, false);
    run(withChain);
    // Only shows that the chain changed the target; the resulting position itself is not checked.
    EXPECT_NE(controller.trace(), Trace{"moveToPoint 10 0 0 0 0 0 100"}) << "the chain's tool point";
    EXPECT_FALSE(context.kinematics_switched);
}

// The warning and the move are the same in both modes; only the pause is left out in simulation.
// The target is sent although X2000 is out of range.
TEST_F(CncSingleMove, ATcpTargetOutsideTheLimitsWarnsPausesAndStillMoves) {
    setActiveDhChain(chainFromText("0 0 0 0 1 0\n"));
    for (bool simulation : {false, true}) {
        controller.clearTrace();
        controller.paused = false;
        controller.simulation = simulation;
        // Cleared for each pass, so the second cannot succeed on the message of the first.
        g_status_message.set(nullptr);
        PathPoint far = point(2000, 0, 0);
        // The block number in the message comes out as N5; the point and the action both carry 5
        // here.
        far.n = 5;
        moveToAction move(5, far, 100, false, false);
        EXPECT_FALSE(run(move));
        EXPECT_EQ(status(), "Kinematics Warning: N5 Moving to location outside machine limits: X2000 Y0 Z0");
        EXPECT_EQ(bool(controller.paused), !simulation);
        EXPECT_EQ(controller.trace(), Trace{"moveToPoint 2000 0 0 0 0 0 100"});
    }
    controller.paused = false;
}

// Axis 0 and -1 both mean all axes, a positive number just that one.
TEST_F(CncSingleMove, HomingResetsTheAdjustmentAndHomesOneAxisOrAll) {
    struct Case {
        int axis;
        std::string call;
    };
    for (const Case& c : {Case{0, "homeAll"}, Case{-1, "homeAll"}, Case{3, "homeAxisByNumber 3"}}) {
        controller.clearTrace();
        // A correction is left pending on purpose, so that its reset by the homing can be seen.
        controller.correctionTarget.z = 2;
        controller.correctionPending = true;
        moveHomeAction home(1, c.axis);
        EXPECT_FALSE(run(home));
        EXPECT_TRUE(home.done);
        EXPECT_EQ(controller.trace(), Trace{c.call});
        EXPECT_EQ(controller.correctionTarget.z, 0);
        EXPECT_FALSE(controller.correctionPending);
    }
}

// The target is sent with offset and tool length already added: X 20 + 1 = 21, Y 30 + 2 = 32, Z -5
// + 3 + 10 = 8, then the feed 50. The two inputs arrive in the reverse of the constructor's order,
// 6 before 4.
TEST_F(CncSingleMove, AProbeGoesToTheDrivesAndAFailedOnePausesOutsideSimulation) {
    context.offset = point(1, 2, 3);
    context.tool_length = 10;
    struct Case {
        bool succeeds, simulation, paused;
    };
    // A failed drive move pauses a real run only; in both modes the action is done and returns
    // false, so a failed probe does not end the run.
    for (const Case& c : {Case{true, false, false}, Case{false, false, true}, Case{false, true, false}}) {
        controller.clearTrace();
        controller.paused = false;
        controller.driveMoveSucceeds = c.succeeds;
        controller.simulation = c.simulation;
        PathPoint at = point(20, 30, -5);
        at.f = 50;
        at.n = 9;
        probeAction probe(9, at, 4, 6);
        EXPECT_FALSE(run(probe));
        EXPECT_TRUE(probe.done);
        EXPECT_EQ(controller.trace(), Trace{"driveMoveTo 21 32 8 50 6 4"}) << "fine-tune input first";
        EXPECT_EQ(context.block_nr, 9);
        EXPECT_EQ(bool(controller.paused), c.paused) << c.succeeds << c.simulation;
    }
    controller.paused = false;
}

// Adds a toolbox in which entry 2 sits in holder 3. The controller counts holders, so currentTool
// is 3, while measured values belong in entries[2]; holder_tool links the two.
class CncSingleMoveMeasuring : public CncSingleMove {
  protected:
    CncSingleMoveMeasuring() {
        // Has to be read before the fixture's own table is installed, or there would be nothing to
        // put back.
        previous = currentToolbox();
        warehouse.entries[2].holder = 3;
        warehouse.entries[2].active = true;
        warehouse.entries[2].comp_h = 50;
        warehouse.holder_tool[3] = 2;
        warehouse.tool_in_use = 2;
        setCurrentToolbox(testsupport::unowned(&warehouse));
        prefs->use_toolbox = true;
        // Largest length change accepted without a pause: 50 to 51 stays below 2.5, 50 to 60
        // exceeds it.
        prefs->tool_measuring_warning_diff = 2.5;
        controller.currentTool = 3;
    }
    ~CncSingleMoveMeasuring() override {
        // The global must let go of warehouse here, since that member is destroyed right after
        // this body.
        setCurrentToolbox(previous);
        controller.paused = false;
    }

    testsupport::FakeToolMeasuring measuring;
    ToolBoxTable warehouse;
    std::shared_ptr<ToolBoxTable> previous;
};

// The new length is stored even when the change is large; the pause only asks the operator to look
// before going on.
TEST_F(CncSingleMoveMeasuring, AWarehouseToolsLengthIsStoredAndALargeChangePauses) {
    struct Case {
        double measured;
        bool paused;
    };
    for (const Case& c : {Case{51, false}, Case{60, true}}) {
        controller.clearTrace();
        controller.paused = false;
        // The first case stored 51, so without this the second would log a change from 51 instead
        // of from 50.
        warehouse.entries[2].comp_h = 50;
        measuring.length = c.measured;
        measureToolAction action(1, false);
        EXPECT_FALSE(run(action));
        EXPECT_TRUE(action.done);
        EXPECT_EQ(warehouse.entries[2].comp_h, c.measured);
        EXPECT_EQ(bool(controller.paused), c.paused) << c.measured;
        // Tool 0 is selected before the measurement and the holder in use comes back afterwards.
        EXPECT_EQ(controller.trace().front(), "selectTool 0");
        EXPECT_EQ(controller.trace().back(), "selectTool 3") << "the tool again";
    }
    EXPECT_EQ(measuring.lengthCalls, 2);
    EXPECT_EQ(status(),
              "Warning: Measured tool lenght changed more than exepected. Please verify the tool status "
              "before continuing");
    EXPECT_NE(log.text().find("Warning: Tool 8 lenght changed from 50 to 60\n"), std::string::npos);
    EXPECT_EQ(log.text().find("changed from 50 to 51"), std::string::npos);
}

// A negative length stands for a failed measurement. The action then returns true and stays
// undone, the stored length is kept, and holder 3 is not selected again.
TEST_F(CncSingleMoveMeasuring, AFailedMeasurementStopsOnToolZero) {
    measuring.length = -1;
    measureToolAction action(1, false);
    EXPECT_TRUE(run(action));
    EXPECT_FALSE(action.done);
    EXPECT_EQ(status(), "Error Measuring Tool Length");
    EXPECT_EQ(controller.trace(), (Trace{"selectTool 0", "delay 1000"}));
    EXPECT_EQ(warehouse.entries[2].comp_h, 50);
}

// Where the radius goes depends on the toolbox: into the entry in use when it is on; otherwise
// into both the controller's tool and the preferences, under the current tool number. With the
// toolbox off and tool 0 there is no place for it, and the action ends the run.
TEST_F(CncSingleMoveMeasuring, ARadiusIsStoredWithTheToolOrStopsWithoutOne) {
    measuring.radius = 1.25;
    measureToolAction withTool(1, true);
    EXPECT_FALSE(run(withTool));
    EXPECT_EQ(warehouse.entries[2].comp_r, 1.25);

    prefs->use_toolbox = false;
    controller.currentTool = 0;
    measureToolAction noTool(2, true);
    EXPECT_TRUE(run(noTool));
    EXPECT_EQ(status(), "Cannot measure tool length - no tool selected");

    controller.currentTool = 4;
    measureToolAction holder(3, true);
    EXPECT_FALSE(run(holder));
    EXPECT_EQ(controller.tools[4].radius, 1.25);
    EXPECT_EQ(prefs->tool_radius[4], 1.25);
}

}  // namespace
