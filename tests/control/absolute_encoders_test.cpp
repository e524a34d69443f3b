// Finding the drives' rotor positions: a drive that knows its rotor is only read; one that does not
// is turned two thirds of a turn out and back until it does, six times at most. Taking the home
// offsets at 0.001 mm per step: a tolerance of 100 steps, a warning from 2500 on.
#include "tests/control/bus_homing_fixture.h"

#include "config/qorcontrol_prefs.h"
#include "drivers/dummy_driver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace bushoming;
using testsupport::DriverCall;

// The fixture runs a homing controller against a simulated machine whose answers the tests set:
// scriptRegister fixes what a register read returns, and setRotor gives a rotor that becomes known
// by turning. The machine records register reads and motion ticks, so a test can tell a plain read
// from a search that moved the motor. An answer of -1 means that the position is not known. The
// offset tests instead place the stored offset a given number of steps away from the present
// position, then check what is kept, stored and logged.
constexpr int kRotorRegister = 128;

int occurrences(const std::string& text, const std::string& line) {
    int n = 0;
    // The search resumes one character after each match, so every place where the line starts is
    // counted.
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) {
        ++n;
    }
    return n;
}

class AbsEncoderTest : public BusHomingTest {
  protected:
    // X alone on a one-drive bus, free to move, with the motion settings the search must restore.
    HomingController& xOnly() {
        HomingController& c = build({kAxisX}, 1);
        // A known starting position lets a test check that the search brings the axis back to
        // where it was.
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
    // One slot for each drive, filled by findRotorPositions; a one-drive bus uses only the first.
    int values[QorControlFeed::kDrives] = {};
};

TEST_F(AbsEncoderTest, KnownRotorsAreReadWithoutMotion) {
    xOnly();
    m().scriptRegister(kRotorRegister, {17});
    EXPECT_TRUE(c().findRotorPositions(values));
    EXPECT_EQ(values[0], 17);
    // No ticks means no motion: the first read already gave an answer.
    EXPECT_TRUE(m().ticks().empty());
}

TEST_F(AbsEncoderTest, AnUnknownRotorIsFoundAfterOneTurnOutAndBack) {
    xOnly();
    m().setRotor(kAxisX, kMicrosteps * kTurnSteps, 0);
    EXPECT_TRUE(c().findRotorPositions(values));
    // The exact value depends on where the rotor became known, so only the sign is checked:
    // negative would mean not found.
    EXPECT_GE(values[0], 0);
    EXPECT_FALSE(m().ticks().empty());
    // One read before the motion, which finds the rotor unknown, and one after it.
    EXPECT_EQ(m().callsOf(DriverCall::ReadDriveRegister).size(), 2u);
    EXPECT_EQ(m().drivePosition(kAxisX), kStart);
    expectSettingsRestored();
}

TEST_F(AbsEncoderTest, ARotorNeverFoundGivesUpAfterSixTries) {
    xOnly();
    m().scriptRegister(kRotorRegister, {-1});
    EXPECT_FALSE(c().findRotorPositions(values));
    EXPECT_EQ(values[0], -1);
    // The first read plus one after each of the six tries. The motion settings must come back
    // after a failure too.
    EXPECT_EQ(m().callsOf(DriverCall::ReadDriveRegister).size(), 7u);
    expectSettingsRestored();
}

void AbsEncoderTest::expectOffsetChange(int change, bool stored, bool warned) {
    build({kAxisX});
    axis(kAxisX).stepDistance = 0.001;
    // The old offset lies change steps below the present position, so the check sees a move of
    // exactly that size. At 0.001 mm per step, 101 steps are 0.101 mm.
    axis(kAxisX).homeEncoderOffset = int(kStart) - change;
    // A value that no case produces, so it shows whether the preference was written.
    prefs->x_home_encoder_offset = -5;
    // This flag is global and may be set by an earlier test; once cleared, a true value can only
    // come from this check.
    g_save_on_exit = false;
    c().checkHomeEncoderOffsets(nullptr);
    // The axis takes the new offset in every case; the tolerance decides only whether it also goes
    // into the preferences.
    EXPECT_EQ(axis(kAxisX).homeEncoderOffset, kStart);
    EXPECT_EQ(prefs->x_home_encoder_offset, stored ? kStart : -5);
    EXPECT_EQ(g_save_on_exit.load(), stored);
    EXPECT_EQ(log.text().find("Warning: Absolute encoder home offsets changed !\n") != std::string::npos,
              stored);
    EXPECT_EQ(log.text().find("WARNING: Axis X absolute encoder home position has significantly changed\n") !=
                  std::string::npos,
              warned);
}

TEST_F(AbsEncoderTest, AnOffsetWithinTheToleranceStaysUnstored) {
    // Exactly 100 steps still counts as within the tolerance.
    expectOffsetChange(100, false, false);
}

TEST_F(AbsEncoderTest, AnOffsetBeyondTheToleranceIsStored) {
    // One step past the tolerance: stored, but too small a change for the warning about the axis.
    expectOffsetChange(101, true, false);
}

TEST_F(AbsEncoderTest, AFarOffsetIsStoredWithAWarning) {
    expectOffsetChange(2501, true, true);
}

TEST_F(AbsEncoderTest, AFirstHomingStoresEveryEnabledAxisAndTheYSlave) {
    build({kAxisX, kAxisY});
    addSlave(kAxisX, 7, 41, false);
    QorControlAxis& slave = addSlave(kAxisY, 6, 40, false);
    // Shifts drive 6 by 123 steps, so that the Y slave's offset can be told from its master's and
    // from the X slave's.
    m().setPositionOffset(6, 123);
    c().checkHomeEncoderOffsets(nullptr);
    EXPECT_EQ(prefs->x_home_encoder_offset, kStart);
    EXPECT_EQ(prefs->y_home_encoder_offset, kStart);
    EXPECT_EQ(slave.homeEncoderOffset, kStart + 123);
    EXPECT_EQ(prefs->uv_home_encoder_offset, kStart + 123);  // the Y slave's, not the X slave's
    EXPECT_EQ(axis(kAxisZ).homeEncoderOffset, 0);            // disabled
    // Never set before: every axis and slave changed far, a slave under its master's letter.
    EXPECT_EQ(
        occurrences(log.text(), "WARNING: Axis X absolute encoder home position has significantly changed\n"),
        2);
    EXPECT_EQ(
        occurrences(log.text(), "WARNING: Axis Y absolute encoder home position has significantly changed\n"),
        2);
    // However many axes changed, the general message appears once for the whole check.
    EXPECT_EQ(occurrences(log.text(), "Warning: Absolute encoder home offsets changed !\n"), 1);
}

TEST_F(AbsEncoderTest, HomingOnTheNullDriverGivesEveryAxisAZeroOffset) {
    QorControlFeed c(*prefs, false, std::make_unique<IBDummyDriver>(false));
    ASSERT_TRUE(c.axes[kAxisX]->enabled);
    c.homeAll();
    EXPECT_FALSE(c.mustHome);
    for (const QorControlAxis* axis : c.axes) {
        EXPECT_EQ(axis->homeEncoderOffset, 0) << axis->letter;
    }
    EXPECT_EQ(prefs->x_home_encoder_offset, 0);
    EXPECT_EQ(prefs->y_home_encoder_offset, 0);
}

TEST_F(AbsEncoderTest, HomeRotorPositionsByExactLetter) {
    build({kAxisX, kAxisX2});  // X2 carries the letter x
    addSlave(kAxisX, 8, 48, false);
    // Positions are stored by drive number and looked up by letter. The slave on drive 8 answers
    // to U, and case matters, so "u" finds nothing. Y gives -1 although 11 is stored, because a
    // disabled axis is not considered.
    c().homeRotorPositions[kAxisX] = 10;
    c().homeRotorPositions[kAxisY] = 11;  // Y is disabled
    c().homeRotorPositions[kAxisX2] = 60;
    c().homeRotorPositions[8] = 80;
    const struct {
        char letter;
        int position;
    } cases[] = {{'X', 10}, {'x', 60}, {'U', 80}, {'u', -1}, {'Y', -1}, {'W', -1}};
    for (const auto& t : cases) {
        EXPECT_EQ(c().getHomeRotorPosition(t.letter), t.position) << t.letter;
    }
}

TEST_F(AbsEncoderTest, TheZGantrySlaveTakesTheWRotorPosition) {
    prefs->enable_mode_3d = true;
    prefs->enable_wz_gantry = true;
    prefs->w_drive = 7;
    prefs->w_home_rotor_pos = 44;
    prefs->z_home_rotor_pos = 22;
    testsupport::RecordingDriverOptions options;
    options.axes = QorControlFeed::kDrives;
    // Built here after the preferences are set, because the constructor takes the gantry settings
    // and rotor positions from them. The simulated machine gets all drives, so that drive 7
    // exists.
    QorControlFeed c(*prefs, false, std::make_unique<testsupport::SimMachineDriver>(options));
    ASSERT_TRUE(c.axes[kAxisZ]->gantrySlave);
    // The W position is filed under the slave's drive, 7, which is where the lookup for W finds
    // it, while Z keeps its own 22.
    EXPECT_EQ(c.homeRotorPositions[7], 44);
    EXPECT_EQ(c.getHomeRotorPosition('W'), 44);
    EXPECT_EQ(c.getHomeRotorPosition('Z'), 22);
}

TEST_F(AbsEncoderTest, MeasuringHomeRotorPositionsHomesThenTurnsTheMotors) {
    build({kAxisX}, 1);
    m().setRotor(kAxisX, kMicrosteps * kTurnSteps, 0);
    c().homeRotorPositions[kAxisX] = 5;  // an old value must not fine-tune this homing
    EXPECT_TRUE(c().readHomeRotorPositions());
    EXPECT_FALSE(c().mustHome);
    const int found = c().homeRotorPositions[kAxisX];
    // The simulated rotor repeats after one full turn, so its position is the remainder of the
    // drive position: 30 steps past a whole turn gives 30.
    EXPECT_EQ(found, int(m().drivePosition(kAxisX) % (kMicrosteps * kTurnSteps)));
    EXPECT_NE(log.text().find("Axis X (0) home rotor position = " + std::to_string(found) + "\n"),
              std::string::npos);
    // No fine tuning in the log shows that the old value 5 was dropped before homing began.
    EXPECT_EQ(log.text().find("Fine tuning"), std::string::npos);
}

TEST_F(AbsEncoderTest, MeasuringHomeRotorPositionsFails) {
    // In the first case the register would answer 7, so only the stop can cause the failure; in
    // the second, homing runs and the rotor search is what fails.
    const struct {
        const char* what;
        bool stopBefore;
        int rotor;  // the register's answer
    } cases[] = {{"stopped before", true, 7}, {"rotor never found", false, -1}};
    for (const auto& t : cases) {
        SCOPED_TRACE(t.what);
        build({kAxisX}, 1);
        m().scriptRegister(kRotorRegister, {t.rotor});
        c().stopRequested = t.stopBefore;
        EXPECT_FALSE(c().readHomeRotorPositions());
        // A stop requested beforehand prevents all motion, while the other case has moved by the
        // time it fails.
        EXPECT_EQ(m().ticks().empty(), t.stopBefore);
        EXPECT_EQ(c().homeRotorPositions[kAxisX], -1);
    }
}

}  // namespace
