// Finding the drives' rotor positions: a drive that knows its rotor is only read; one that does not
// is turned two thirds of a turn out and back until it does, six times at most. Taking the home
// offsets at 0.001 mm per step: a tolerance of 100 steps, a warning from 2500 on.
#include "tests/control/bus_homing_fixture.h"

#include "config/qorcontrol_prefs.h"

#include <gtest/gtest.h>

namespace {

using namespace bushoming;
using testsupport::DriverCall;

constexpr int kRotorRegister = 128;

class AbsEncoderTest : public BusHomingTest {
  protected:
    // X alone on a one-drive bus, free to move, with the motion settings the search must restore.
    HomingController& xOnly() {
        HomingController& c = build({kAxisX}, 1);
        axis(kAxisX).position = kStart;
        c.mustHome = false;
        c.splineInterpolator = true;
        c.rapidsAccTime = 100;
        return c;
    }
    void expectSettingsRestored() {
        EXPECT_TRUE(c().splineInterpolator);
        EXPECT_EQ(c().rapidsAccTime, 100);
    }
    // X's drive counter moved by change steps from the stored offset.
    void expectOffsetChange(int change, bool stored, bool warned);
    int values[QorControlFeed::kDrives] = {};
};

TEST_F(AbsEncoderTest, KnownRotorsAreReadWithoutMotion) {
    xOnly();
    m().scriptRegister(kRotorRegister, {17});
    EXPECT_TRUE(c().findRotorPositions(values));
    EXPECT_EQ(values[0], 17);
    EXPECT_TRUE(m().ticks().empty());
}

TEST_F(AbsEncoderTest, AnUnknownRotorIsFoundAfterOneTurnOutAndBack) {
    xOnly();
    m().setRotor(kAxisX, kMicrosteps * kTurnSteps, 0);
    EXPECT_TRUE(c().findRotorPositions(values));
    EXPECT_GE(values[0], 0);
    EXPECT_FALSE(m().ticks().empty());
    EXPECT_EQ(m().callsOf(DriverCall::ReadDriveRegister).size(), 2u);
    EXPECT_EQ(m().drivePosition(kAxisX), kStart);
    expectSettingsRestored();
}

TEST_F(AbsEncoderTest, ARotorNeverFoundGivesUpAfterSixTries) {
    xOnly();
    m().scriptRegister(kRotorRegister, {-1});
    EXPECT_FALSE(c().findRotorPositions(values));
    EXPECT_EQ(values[0], -1);
    EXPECT_EQ(m().callsOf(DriverCall::ReadDriveRegister).size(), 7u);
    expectSettingsRestored();
}

void AbsEncoderTest::expectOffsetChange(int change, bool stored, bool warned) {
    build({kAxisX});
    axis(kAxisX).stepDistance = 0.001;
    axis(kAxisX).homeEncoderOffset = int(kStart) - change;
    prefs->x_home_encoder_offset = -5;
    g_save_on_exit = false;
    c().checkHomeEncoderOffsets(nullptr);
    EXPECT_EQ(axis(kAxisX).homeEncoderOffset, kStart);
    EXPECT_EQ(prefs->x_home_encoder_offset, stored ? kStart : -5);
    EXPECT_EQ(g_save_on_exit, stored);
    EXPECT_EQ(log.text().find("Warning: Absolute encoder home offsets changed !\n") != std::string::npos,
              stored);
    EXPECT_EQ(log.text().find("WARNING: Axis X absolute encoder home position has significantly changed\n") !=
                  std::string::npos,
              warned);
}

TEST_F(AbsEncoderTest, AnOffsetWithinTheToleranceStaysUnstored) {
    expectOffsetChange(100, false, false);
}

TEST_F(AbsEncoderTest, AnOffsetBeyondTheToleranceIsStored) {
    expectOffsetChange(101, true, false);
}

TEST_F(AbsEncoderTest, AFarOffsetIsStoredWithAWarning) {
    expectOffsetChange(2501, true, true);
}

TEST_F(AbsEncoderTest, AFirstHomingStoresEveryEnabledAxisAndTheYSlave) {
    build({kAxisX, kAxisY});
    QorControlAxis& slave = addSlave(kAxisY, 6, 40, false);
    m().setPositionOffset(6, 123);
    c().checkHomeEncoderOffsets(nullptr);
    EXPECT_EQ(prefs->x_home_encoder_offset, kStart);
    EXPECT_EQ(prefs->y_home_encoder_offset, kStart);
    EXPECT_EQ(slave.homeEncoderOffset, kStart + 123);
    EXPECT_EQ(prefs->uv_home_encoder_offset, kStart + 123);
    EXPECT_EQ(axis(kAxisZ).homeEncoderOffset, 0);  // disabled
}

}  // namespace
