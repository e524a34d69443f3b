// Finding the drives' rotor positions: a drive that knows its rotor is only read; one that does not
// is turned two thirds of a turn out and back until it does, six times at most.
#include "tests/control/bus_homing_fixture.h"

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

}  // namespace
