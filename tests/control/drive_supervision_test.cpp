// Drive supervision on the simulated UDP bus: gantry pairs brought into line on the slave's drive
// only, a drive reset seen before re-enabling, the keep-alive ticks and the recording ring; and the
// pulse controller's neutral answers.
#include "tests/control/bus_homing_fixture.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace {

using namespace bushoming;
using testsupport::DriverCall;

// The slave sits on a drive number of its own, so its ticks can be told apart from those of the
// master on kAxisX.
constexpr int kSlaveDrive = 6;

class DriveSupervisionTest : public BusHomingTest {
  protected:
    // X at 0.001 mm per step with a slave on drive 6, apart by misalignment steps.
    QorControlAxis& gantry(int64_t misalignment) {
        build({kAxisX});
        axis(kAxisX).stepDistance = 0.001;
        QorControlAxis& slave = addSlave(kAxisX, kSlaveDrive, 40, false);
        // A positive misalignment puts the master ahead, so the slave has to gain that many steps:
        // 500 steps of 0.001 mm are 0.5 mm. The slave starts from 1000 in every case, which gives
        // its expected motion the sign of the argument.
        axis(kAxisX).position = 1000 + misalignment;
        slave.position = 1000;
        return slave;
    }
    // The ticks hold step increments, so their sum is the drive's net motion.
    int sumOf(int drive) const {
        const std::vector<int> values = ticksOf(drive);
        return std::accumulate(values.begin(), values.end(), 0);
    }
};

TEST_F(DriveSupervisionTest, GantryHalfAMillimetreApartIsStepsOnTheSlaveOnly) {
    gantry(500);
    EXPECT_TRUE(c().checkGantryAlignment());
    EXPECT_NE(log.text().find("Gantry Axis 'X' unaligned by 0.5 mm\n"), std::string::npos);
    EXPECT_EQ(sumOf(kSlaveDrive), 500);
    // Checked tick by tick, because a sum of 0 would also pass for a master that moved away and
    // came back.
    for (int v : ticksOf(kAxisX)) {
        ASSERT_EQ(v, 0);
    }
    EXPECT_EQ(axis(kAxisX).position, 1500);  // the counters are not touched
    // The whole correction is closed by a single flush, not by one per tick.
    EXPECT_EQ(m().callsOf(DriverCall::FlushMotion).size(), 1u);
}

// The master is 2000 steps behind, so the slave runs backwards. At 5 or 6 steps a tick that takes
// roughly 334 to 400 ticks.
TEST_F(DriveSupervisionTest, NegativeMisalignmentGoesAtFiveAndSixStepsPerTick) {
    gantry(-2000);
    EXPECT_TRUE(c().checkGantryAlignment());
    EXPECT_EQ(sumOf(kSlaveDrive), -2000);
    const std::vector<int> steps = ticksOf(kSlaveDrive);
    // Written as i + 1 < size() the bound also holds for an empty list, where size() - 1 would
    // wrap round to a huge number.
    for (size_t i = 0; i + 1 < steps.size(); ++i) {  // the last tick takes the remainder
        ASSERT_TRUE(steps[i] == -5 || steps[i] == -6) << i << ": " << steps[i];
    }
}

TEST_F(DriveSupervisionTest, ExcessiveMisalignmentIsRefusedWithoutATick) {
    // 90000 steps are 90 mm, while the 2 mm of the test before are still corrected. The refusal
    // has to come before the first tick, so that neither drive has moved.
    gantry(90000);
    EXPECT_FALSE(c().checkGantryAlignment());
    EXPECT_NE(
        log.text().find("Gantry Axis 'X' unaligned by 90 mm\n    Error: Excessive gantry unalignement\n"),
        std::string::npos);
    EXPECT_TRUE(m().ticks().empty());
}

TEST_F(DriveSupervisionTest, DrivesReferencedNeedsOffsetsAndInitialisedCards) {
    build({kAxisX, kAxisY});
    // The qualified name turns off virtual dispatch, so QorControlFeed's own check runs even if
    // the fixture's controller overrides it.
    EXPECT_FALSE(c().QorControlFeed::drivesReferenced());  // offsets never taken
    // An offset of 0 counts as taken, so the state before homing needs a marker other than 0.
    axis(kAxisX).homeEncoderOffset = 0;
    axis(kAxisY).homeEncoderOffset = 0;
    EXPECT_TRUE(c().QorControlFeed::drivesReferenced());
    m().setCardInitialised(kAxisZ, false);  // a card of no enabled axis
    EXPECT_TRUE(c().QorControlFeed::drivesReferenced());
    // Y is enabled, so its card counts: one uninitialised card withdraws the reference although
    // both offsets are still there.
    m().setCardInitialised(kAxisY, false);
    EXPECT_FALSE(c().QorControlFeed::drivesReferenced());
}

TEST_F(DriveSupervisionTest, ReenableAfterADriveResetClearsNothing) {
    build({kAxisX});
    axis(kAxisX).homeEncoderOffset = 0;
    c().referenced = false;  // a card reset since homing
    c().mustHome = true;
    c().stopRequested = true;
    // A refusal must leave mustHome and stopRequested standing. If it cleared them, the controller
    // would look ready to move with its reference lost.
    EXPECT_FALSE(c().reenableDrives());
    EXPECT_NE(log.text().find("Detected Drive-Reset since homming\n"), std::string::npos);
    EXPECT_TRUE(c().mustHome);
    EXPECT_TRUE(c().stopRequested);
}

TEST_F(DriveSupervisionTest, ReenableWithReferencedDrivesClearsTheStopState) {
    build({kAxisX});
    axis(kAxisX).homeEncoderOffset = 0;
    c().referenced = true;
    c().mustHome = true;
    c().paused = true;
    // Tool and spindle start switched on, and the operations below show both going off, the tool
    // before the spindle.
    c().toolEnabled = true;
    c().spindle = true;
    EXPECT_TRUE(c().reenableDrives());
    EXPECT_FALSE(c().mustHome);
    EXPECT_FALSE(c().paused);
    EXPECT_EQ(axis(kAxisX).position, kStart);
    EXPECT_EQ(c().operations, (std::vector<std::string>{"disableTool(true)", "spindleOff"}));
}

TEST_F(DriveSupervisionTest, KeepAliveSendsSixteenStandingTicksAndOneFlush) {
    build({kAxisX});
    c().QorControlFeed::keepDrivesAlive();
    ASSERT_EQ(m().ticks().size(), 16u);
    EXPECT_EQ(sumOf(kAxisX), 0);
    EXPECT_EQ(m().callsOf(DriverCall::FlushMotion).size(), 1u);
    EXPECT_NE(log.text().find("Preventing drive auto-disable\n"), std::string::npos);
}

TEST_F(DriveSupervisionTest, AHoldWithTheDrivesLeftOffReadsTheirPositionsOnItsEnd) {
    // The passes differ in the argument alone. The second shows that the axis keeps its own count
    // when the drives were not left off.
    for (const bool drivesLeftOff : {true, false}) {
        SCOPED_TRACE(drivesLeftOff);
        build({kAxisX});
        axis(kAxisX).homeEncoderOffset = 0;
        axis(kAxisX).position = kStart;
        c().paused = true;
        // The event runs while handlePause waits on the virtual clock. It moves the drive before
        // it clears paused, so the new position is already there when the hold ends.
        clock.after(100, [this] {
            m().setDrivePosition(kAxisX, kStart + 250);  // pushed by hand while the drives were off
            c().paused = false;
        });
        c().handlePause(drivesLeftOff);
        EXPECT_EQ(axis(kAxisX).position, drivesLeftOff ? kStart + 250 : kStart);
    }
}

TEST_F(DriveSupervisionTest, RecordingRingWrapsAndSkipsRepeats) {
    build({kAxisX, kAxisY});
    axis(kAxisX).homeEncoderOffset = 0;
    axis(kAxisY).homeEncoderOffset = 0;
    c().recording = true;
    // The trailing () zeroes the samples. The array needs kRecordedSamples entries, the number at
    // which the count wraps.
    c().recordedSamples.reset(new point3d[QorControlFeed::kRecordedSamples]());
    c().recordFollowingError();
    c().recordFollowingError();  // standing still: the same sample
    EXPECT_EQ(c().recordedCount(), 1);
    EXPECT_NEAR(c().recordedPositions()[0].x, kStart * axis(kAxisX).stepDistance, 1e-9);
    // Starting at 1 adds kRecordedSamples - 1 new positions to the one already held, which fills
    // the ring exactly. The count follows the next write index, so it returns to 0 instead of
    // resting at the full number.
    for (int i = 1; i < QorControlFeed::kRecordedSamples; ++i) {
        m().setDrivePosition(kAxisX, kStart + i);
        c().recordFollowingError();
    }
    EXPECT_EQ(c().recordedCount(), 0);
    // This differs from the last position recorded, so it is not skipped as a repeat and lands in
    // the first slot again.
    m().setDrivePosition(kAxisX, 0);
    c().recordFollowingError();
    EXPECT_EQ(c().recordedCount(), 1);
    c().clearRecording();
    EXPECT_EQ(c().recordedCount(), 0);
}

TEST_F(DriveSupervisionTest, PulseControllerGivesTheNeutralAnswers) {
    // The base class is built directly, so these are QorControl's own answers, which a derived
    // controller inherits wherever it does not override them.
    QorControl pulse(*prefs, false);
    const point3d target{1, 0, 0};
    point3d result{};
    double axisResult = 0;
    PathPoint point;
    EXPECT_FALSE(pulse.driveMoveTo(&target, &result, 10, 1, -1));
    EXPECT_FALSE(pulse.driveMoveAxis('X', 1, &axisResult, 10, 1, -1, false));
    EXPECT_FALSE(pulse.driveMoveAxes(&point, 10, 1));
    EXPECT_FALSE(pulse.readDrivePositions());
    EXPECT_FALSE(pulse.drivesReferenced());
    // False would report a gantry that could not be brought into line, as in the refusal above, so
    // the neutral answer here is true.
    EXPECT_TRUE(pulse.checkGantryAlignment());
    EXPECT_FALSE(pulse.reenableDrives());
    EXPECT_NE(log.text().find("Cannot reenable drives - pulse driver\n"), std::string::npos);
    EXPECT_FALSE(pulse.isRecording());
    EXPECT_EQ(pulse.recordedCount(), 0);
    // A null array goes with the count of 0, so a reader has to go by the count before touching
    // the samples.
    EXPECT_EQ(pulse.recordedPositions(), nullptr);
}

}  // namespace
