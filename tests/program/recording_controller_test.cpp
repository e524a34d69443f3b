#include "tests/support/program/recording_controller.h"

#include "tests/support/control/scoped_prefs.h"

#include "tests/program/path_point_testing.h"

#include <gtest/gtest.h>

namespace {

using testsupport::RecordingController;

class RecordingControllerTest : public ::testing::Test {
  protected:
    testsupport::ScopedPrefs prefs;
};

TEST_F(RecordingControllerTest, TracesCallsAndMovesFinishAtTheirLastPoint) {
    RecordingController controller;
    QorControl& machine = controller;  // the calls go through the controller's virtual operations
    machine.moveToPoint(point(10, 20, 5), 10000);
    machine.selectTool(2, true);
    machine.delay(2500);
    PointList path(2);
    path.points[0] = {0, 0, 1};
    path.points[1] = {30, 40, 1};
    machine.movePath(path, 100, 10000, false);
    machine.moveTo({1, 2, 3}, 50.5);
    machine.spindleOn();
    PathPoint six[] = {point(7, 8, 9)};
    machine.movePath6D(1, six, true);
    // Flags are traced as 0 or 1, points of a path as comma groups, and axes that were not given
    // as 0.
    EXPECT_EQ(controller.trace(),
              (std::vector<std::string>{"moveToPoint 10 20 5 0 0 0 10000", "selectTool 2", "delay 2500",
                                        "movePath 100 10000 0 0,0,1 30,40,1", "moveTo 1 2 3 50.5",
                                        "spindleOn", "movePath6D 1 7,8,9,0,0,0"}));
    // getPosition puts this number into the point's n, beside the coordinates where the last move
    // ended, 7,8,9.
    machine.blockNumber = 12;
    PathPoint where;
    machine.getPosition(where);
    EXPECT_EQ(where.x, 7);
    EXPECT_EQ(where.z, 9);
    EXPECT_EQ(where.n, 12);
    EXPECT_EQ(machine.currentTool, 2);
    EXPECT_TRUE(machine.isSpindleOn());
    EXPECT_FALSE(machine.checkStop(true));
}

TEST_F(RecordingControllerTest, StopsAfterACallCountOrATravelledLength) {
    RecordingController byCalls;
    byCalls.stopAfterCalls = 2;
    byCalls.moveTo({10, 0, 0}, 100);
    EXPECT_FALSE(byCalls.checkStop(false));
    byCalls.moveTo({20, 0, 0}, 100);
    EXPECT_TRUE(byCalls.checkStop(false));
    byCalls.moveTo({30, 0, 0}, 100);  // a pending stop: the machine stays
    EXPECT_EQ(byCalls.machinePosition().x, 20);
    // The refused third move is still traced, while the checkStop calls between the moves leave no
    // line.
    EXPECT_EQ(byCalls.trace().size(), 3u);

    RecordingController byLength;
    byLength.stopAfterLength = 15;
    PointList path(3);
    path.points[1] = {10, 0, 0};
    path.points[2] = {10, 10, 0};
    byLength.movePath(path, 100, 10000, false);
    EXPECT_TRUE(byLength.checkStop(false));
    // The first leg uses 10 of the 15, so the machine stops 5 into the second, at 10,5.
    EXPECT_EQ(byLength.machinePosition().x, 10);
    EXPECT_EQ(byLength.machinePosition().y, 5);
    EXPECT_EQ(byLength.travelled(), 15);
}

TEST_F(RecordingControllerTest, ProbingAnswersAsTheTestSetsIt) {
    RecordingController controller;
    point3d touched;
    const point3d target{4, 5, -6};
    ASSERT_TRUE(controller.driveMoveTo(&target, &touched, 5, 3, -1));
    // A successful probe reports the target itself as the touched point.
    EXPECT_EQ(touched.z, -6);
    controller.driveMoveSucceeds = false;
    EXPECT_FALSE(controller.driveMoveTo(&target, &touched, 5, 3, -1));
    // A failed probe is traced as well.
    EXPECT_EQ(controller.trace().back(), "driveMoveTo 4 5 -6 5 3 -1");
}

TEST_F(RecordingControllerTest, OutputsGoThroughTheChainToTheRecordingDriver) {
    RecordingController controller;
    ASSERT_EQ(controller.driver.get(), &controller.recordingDriver());
    controller.setSpindleSpeed(0.5);
    controller.driver->writeOutput(5, true);
    // The last trace line is still the spindle's, because the later output write is kept by the
    // driver and not by the trace.
    EXPECT_EQ(controller.trace().back(), "setSpindleSpeed 0.5");
    EXPECT_TRUE(controller.recordingDriver().output(5));
}

}  // namespace
