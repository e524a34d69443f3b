// Rebuilding the step counters from the drives' own counters: the home-offset formula with a gantry
// slave, the drive that does not answer, the offset never taken, and the endless C axis.
#include "tests/control/bus_homing_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace bushoming;

class ProbingMoveReadTest : public BusHomingTest {
  protected:
    // The C drive, the last one, does not answer: a log line, and a failure unless forced.
    void readWithoutTheLastDrive(bool forced);
};

TEST_F(ProbingMoveReadTest, ReadDrivePositionsAddsTheDriveCounterToHomeLessTheOffset) {
    build({kAxisX, kAxisY});
    QorControlAxis& slave = addSlave(kAxisY, 6, 40, false);
    m().setPositionOffset(kAxisX, 700);
    m().setPositionOffset(6, -2000000000);  // near the 32-bit edge: the sum must not wrap
    axis(kAxisX).homeSteps = 10;
    axis(kAxisX).homeEncoderOffset = 700;
    axis(kAxisY).homeEncoderOffset = 0;
    slave.homeSteps = 5;
    slave.homeEncoderOffset = 2000000000;

    EXPECT_TRUE(c().readDrivePositions());
    EXPECT_EQ(axis(kAxisX).position, 10 + kStart);
    EXPECT_EQ(axis(kAxisY).position, kStart);
    EXPECT_EQ(slave.position, 5 + kStart - 4000000000LL);
    EXPECT_EQ(log.text().find("Error reading"), std::string::npos);
}

void ProbingMoveReadTest::readWithoutTheLastDrive(bool forced) {
    HomingController& c = build({kAxisX, kAxisC}, 6);
    testsupport::ScopedEnv force("QORCONTROL_FORCE_N_AXIES",
                                 forced ? std::optional<std::string>("1") : std::nullopt);
    c.driveCount = 5;
    c.axes[kAxisX]->homeEncoderOffset = 0;
    c.axes[kAxisC]->homeEncoderOffset = 0;
    c.axes[kAxisC]->homeSteps = 77;
    c.axes[kAxisC]->position = 1;

    EXPECT_EQ(c.readDrivePositions(), forced);
    EXPECT_EQ(c.axes[kAxisX]->position, kStart);
    EXPECT_EQ(c.axes[kAxisC]->position, forced ? 77 : 1);
    EXPECT_NE(log.text().find("Error reading Axis 'C' position\n"), std::string::npos);
}

TEST_F(ProbingMoveReadTest, ReadDrivePositionsFailsOnAMissingLastDrive) {
    readWithoutTheLastDrive(false);
}

TEST_F(ProbingMoveReadTest, ReadDrivePositionsForcedTakesHomeForAMissingLastDrive) {
    readWithoutTheLastDrive(true);
}

TEST_F(ProbingMoveReadTest, ReadDrivePositionsRefusesAnAxisWhoseOffsetWasNeverTaken) {
    build({kAxisX, kAxisY});
    axis(kAxisX).homeEncoderOffset = 0;
    axis(kAxisY).position = 123;

    EXPECT_FALSE(c().readDrivePositions());
    EXPECT_EQ(axis(kAxisX).position, kStart);
    EXPECT_EQ(axis(kAxisY).position, 123);
    EXPECT_NE(log.text().find("Error reading Axis 'Y' position\n"), std::string::npos);
    EXPECT_EQ(log.text().find("Error reading Axis 'X'"), std::string::npos);
}

TEST_F(ProbingMoveReadTest, ReadDrivePositionsFoldsAnEndlessCAxisIntoItsLimits) {
    build({kAxisC});
    QorControlAxis& cAxis = axis(kAxisC);
    cAxis.minLimit = -M_PI;
    cAxis.maxLimit = M_PI;
    cAxis.homeEncoderOffset = 0;
    m().setDrivePosition(kAxisC, std::llround(3.5 * 2 * M_PI / cAxis.stepDistance));

    EXPECT_TRUE(c().readDrivePositions());
    const double angle = double(cAxis.position) * cAxis.stepDistance;
    EXPECT_LE(std::fabs(angle), M_PI + cAxis.stepDistance);
    EXPECT_GT(std::fabs(angle), M_PI - 1e-3);
}

}  // namespace
