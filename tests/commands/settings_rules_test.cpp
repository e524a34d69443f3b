// The binding rules without a display: each number rule both ways, the rounding of spin values, texts
// cut to their buffer, optional numbers, radio codes, the profile names and the motor-curve arithmetic.
#include "settings/settings_rules.h"
#include "settings/freq_torque_curve.h"
#include "settings/settings_dialog_frame.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

namespace {

using namespace settings_rules;

// Units multiply only in the rules that convert. A length of 10 at 25.4 is stored as 254, while
// Plain keeps 2.5 at the same 25.4. A speed of 6 a minute is stored as 6 * 1000 / 60 = 100 a
// second, and 2.5 minutes as 2.5 * 60000 = 150000.
TEST(SettingsRules, NumberRulesConvertBothWays) {
    const struct {
        BindRule rule;
        double units, shown, stored;
    } cases[] = {
        {BindRule::Length, 25.4, 10, 254},   {BindRule::Length, 10, 0.5, 5},
        {BindRule::Speed, 1, 6, 100},        {BindRule::Acceleration, 1, 2.5, 2500},
        {BindRule::Minutes, 1, 2.5, 150000}, {BindRule::Percent, 1, 25, 0.25},
        {BindRule::Angle, 1, 90, M_PI / 2},  {BindRule::Plain, 25.4, 2.5, 2.5},
        {BindRule::Integer, 1, 2.5, 3},      {BindRule::IntegerAsDouble, 1, -2.4, -2},
        {BindRule::Truncated, 1, -2.9, -2},  {BindRule::Truncated, 1, 7.9, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.rule));
        EXPECT_DOUBLE_EQ(storedNumber(c.rule, c.shown, c.units), c.stored);
        // The rounding rules are checked one way only, since the fraction is lost on storing: 2.5
        // is stored as 3 and cannot come back as 2.5.
        if (convertsUnits(c.rule) || c.rule == BindRule::Plain) {
            EXPECT_DOUBLE_EQ(shownNumber(c.rule, c.stored, c.units), c.shown);
        }
    }
    EXPECT_FALSE(convertsUnits(BindRule::Integer));
    EXPECT_TRUE(convertsUnits(BindRule::Angle));
}

// The results fit rounding by floor(value + 0.5): -2.5 gives floor(-2.0) = -2 and -2.6 gives
// floor(-2.1) = -3. Values beyond the range must be held at its ends before the cast, because
// converting such a double to int is undefined in C++; NaN has to be caught as well and ends at
// INT_MAX.
TEST(SettingsRules, SpinValuesReadAsIntsHeldToTheIntRange) {
    EXPECT_EQ(spinInt(2.5), 3);
    EXPECT_EQ(spinInt(-2.5), -2);  // a half goes up, as GTK reads it
    EXPECT_EQ(spinInt(-2.6), -3);
    EXPECT_EQ(spinInt(1e12), INT_MAX);
    EXPECT_EQ(truncatedInt(-1e12), INT_MIN);
    EXPECT_EQ(spinInt(std::nan("")), INT_MAX);
}

TEST(SettingsRules, ASpinShowsTheSameWhileItsTextIsTheSame) {
    // The quotient is about -39370.07874, so four digits show -39370.0787. A value that prints as
    // -39370.0788 counts as an edit.
    const double shown = -1000000 / 25.4;
    EXPECT_TRUE(showsSame(shown, shown, 4));
    EXPECT_TRUE(showsSame(-39370.0787, shown, 4));  // the text parsed back on leaving the field
    EXPECT_FALSE(showsSame(-39370.0788, shown, 4));
    EXPECT_NE(shown * 25.4, -1000000.0);  // why apply must keep what fill showed
}

// The size passed includes the terminator, so four bytes hold three characters of "abcdef". A null
// source empties the buffer instead of leaving the old text in it.
TEST(SettingsRules, TextNIsCutToItsBufferNeverInsideACharacter) {
    char buffer[4];
    copyTextN(buffer, sizeof buffer, "abcdef");
    EXPECT_STREQ(buffer, "abc");
    copyTextN(buffer, sizeof buffer, "\xc3\xa4\xc3\xa4");  // two 2-byte characters: the second no longer fits
    EXPECT_STREQ(buffer, "\xc3\xa4");
    copyTextN(buffer, sizeof buffer, nullptr);
    EXPECT_STREQ(buffer, "");
}

// The value -1 means switched off, so 0 is a real, active value. With true as its second argument
// optionalShown replaces -1 by 0 and passes 7 through; storing an inactive number writes -1
// whatever the field shows. firstActive gives the index of the first set flag, or -1 when none is
// set.
TEST(SettingsRules, OptionalNumbersAndRadioCodes) {
    EXPECT_TRUE(optionalActive(0));
    EXPECT_FALSE(optionalActive(-1));
    EXPECT_EQ(optionalShown(-1, false), -1);
    EXPECT_EQ(optionalShown(-1, true), 0);
    EXPECT_EQ(optionalShown(7, true), 7);
    EXPECT_EQ(optionalStored(true, 5), 5);
    EXPECT_EQ(optionalStored(false, 5), -1);
    EXPECT_EQ(firstActive({false, true, true}), 1);
    EXPECT_EQ(firstActive({false, false}), -1);
}

// The suffix test is case-sensitive and needs the dot, so "line2.QCP" and "qcp" both get another
// ending, while a bare ".qcp" already passes.
TEST(SettingsRules, ProfileNamesEndInQcp) {
    const struct {
        const char* chosen;
        const char* path;
    } cases[] = {{"line2", "line2.qcp"},
                 {"line2.qcp", "line2.qcp"},
                 {"line2.QCP", "line2.QCP.qcp"},
                 {"qcp", "qcp.qcp"},
                 {".qcp", ".qcp"}};
    for (const auto& c : cases) {
        EXPECT_EQ(profilePathFor(c.chosen), c.path) << c.chosen;
    }
    // A long name is cut before the suffix goes on, so the ending survives: 1019 + 4 = 1023
    // characters, which fill 1024 bytes with the terminator.
    const std::string longest = profilePathFor(std::string(2000, 'a').c_str());
    EXPECT_EQ(longest, std::string(1019, 'a') + ".qcp");
}

TEST(SettingsRules, HomeRotorPositionsGoToTheirAxesAndUOrVByTheGantryMaster) {
    // Returning the letter itself makes a mix-up visible, as a field filled from the wrong axis
    // would hold another letter's code.
    const auto positionOf = [](char letter) { return int(letter); };  // each letter's own code
    const struct {
        int master;
        int uv;
    } cases[] = {{'X', 'U'}, {'Y', 'V'}, {'Z', 17}, {0, 17}};
    for (const auto& c : cases) {
        QorControlPrefs prefs;
        prefs.gantry_master_axis = c.master;
        // The 17 marks a field left untouched: only the masters X and Y overwrite it, with U and
        // V, and both Z and no master keep it.
        prefs.uv_home_rotor_pos = 17;
        storeHomeRotorPositions(prefs, positionOf);
        EXPECT_EQ(prefs.uv_home_rotor_pos, c.uv) << c.master;
        EXPECT_EQ(prefs.x_home_rotor_pos, 'X');
        EXPECT_EQ(prefs.c_home_rotor_pos, 'C');
        EXPECT_EQ(prefs.w_home_rotor_pos, 'W');
        EXPECT_EQ(prefs.x2_home_rotor_pos, -1);  // the second head has none of its own here
    }
}

// Each frequency must exceed the one before it, and the check uses the neighbour as already
// corrected: 100 after 300 becomes 301, the next 100 is then held against 301 and becomes 302.
// Working from the old values would leave equal frequencies. The arrays are changed in place.
TEST(SettingsRules, TheEditorsOkCorrectsTheTableInOrder) {
    double freq[kTorquePoints] = {0, 300, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100};
    double torque[kTorquePoints] = {0, 1e-6, 0, 4, 4, 4, 4, 4, 4, 4, 4, 0};
    correctTorqueTable({freq, torque});
    for (int n = 2; n < kTorquePoints; ++n) {
        EXPECT_EQ(freq[n], 299 + n) << n;  // 301 ... 310
    }
    // The first two torques may not be practically zero, so 0 and 1e-6 both become 1. Zeros from
    // the third point on are valid and stay.
    EXPECT_EQ(torque[0], 1);
    EXPECT_EQ(torque[1], 1);
    EXPECT_EQ(torque[2], 0);
    EXPECT_EQ(torque[11], 0);
}

TEST(SettingsRules, TheDefaultCurvesPixels) {
    QorControlPrefs prefs;
    const TorquePoints table = torqueTableOf(prefs, 'x');
    EXPECT_EQ(largestFrequency(table), 3300);
    EXPECT_DOUBLE_EQ(torqueAxisTop(table), 5.5);
    const TorqueCurvePixels pixels = torqueCurvePixels(table, 330, 110);
    ASSERT_TRUE(pixels.scaled);
    EXPECT_EQ(pixels.frequencyLines[2], 60);
    EXPECT_EQ(pixels.torqueLines, (std::vector<int>{0, 20, 40, 60, 80, 100}));
    EXPECT_EQ(pixels.curve[0], std::make_pair(0, 10));  // 5 Nm of a 5.5 Nm axis
    EXPECT_EQ(pixels.curve[10], std::make_pair(300, 110));
}

// With no largest value there is nothing to divide by, so callers must check scaled before they
// use the pixels.
TEST(SettingsRules, ATableOfZerosHasNoScale) {
    double freq[kTorquePoints] = {};
    double torque[kTorquePoints] = {};
    EXPECT_FALSE(torqueCurvePixels({freq, torque}, 300, 100).scaled);
    torque[0] = 1e9;  // hand-edited: one grid line a pixel row at most
    freq[1] = 10;
    // A height of 100 has the rows 0 to 100, hence 101 lines at most, where one line per Nm would
    // ask for a billion.
    EXPECT_LE(torqueCurvePixels({freq, torque}, 300, 100).torqueLines.size(), 101u);
}

}  // namespace
