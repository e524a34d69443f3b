// The names the settings dialog shows for stored values, and their way back. No catalogue is bound,
// so the translated names are the names themselves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/qorcontrol_prefs.h"

namespace {

using Names = std::vector<std::string>;

// Each listed name is set and read back, then stored numbers are turned into names: 0, 3 and 4
// have names of their own, while 1, 2 and -1 read as the null driver.
TEST(PrefsNames, DriverTypesRoundTripAndUnknownsFallBackToTheNullDriver) {
    EXPECT_EQ(QorControlPrefs::driverTypeNames(), (Names{"Null Driver", "QorBUS-Serial", "QorBUS-UDP"}));
    QorControlPrefs prefs;
    for (const std::string& name : QorControlPrefs::driverTypeNames()) {
        // Zeroed before each name so that the 1.0 checked below can only come from the setter,
        // which resets the board version along with the type.
        prefs.driver_board_version = 0;
        prefs.setDriverTypeByName(name.c_str());
        EXPECT_STREQ(prefs.driverTypeName(), name.c_str());
        EXPECT_EQ(prefs.driver_board_version, 1.0);
    }
    struct Case {
        int type;
        const char* name;
    } const cases[] = {{0, "Null Driver"}, {3, "QorBUS-Serial"}, {4, "QorBUS-UDP"},
                       {1, "Null Driver"}, {2, "Null Driver"},   {-1, "Null Driver"}};
    for (const Case& c : cases) {
        prefs.driver_type = c.type;
        EXPECT_STREQ(prefs.driverTypeName(), c.name) << c.type;
    }

    // Starts from type 4 so that the 0 below shows the setter's doing. Names match by exact case,
    // and an unmatched one selects type 0 and still resets the board version.
    prefs.driver_type = 4;
    prefs.driver_board_version = 0;
    prefs.setDriverTypeByName("qorbus-udp");
    EXPECT_EQ(prefs.driver_type, 0);
    EXPECT_EQ(prefs.driver_board_version, 1.0);
}

TEST(PrefsNames, LengthUnitsRoundTripAndAnythingElseIsInches) {
    EXPECT_EQ(QorControlPrefs::lengthUnitNames(), (Names{"mm", "cm", "in"}));
    QorControlPrefs prefs;
    struct Case {
        double units;
        const char* name;
    } const cases[] = {{1.0, "mm"}, {10.0, "cm"}, {25.4, "in"}, {2.0, "in"}, {0.0, "in"}};
    // The stored value is the unit's length in millimetres. 2.0 and 0.0 match no unit and are
    // shown as inches.
    for (const Case& c : cases) {
        prefs.length_units = c.units;
        EXPECT_STREQ(prefs.lengthUnitName(), c.name) << c.units;
    }
    for (const char* name : {"mm", "cm", "in"}) {
        prefs.setLengthUnitByName(name);
        EXPECT_STREQ(prefs.lengthUnitName(), name);
    }
    // The loop ended on inches, so "mm" is set first; otherwise 25.4 after "yd" could be a value
    // left over.
    prefs.setLengthUnitByName("mm");
    prefs.setLengthUnitByName("yd");
    EXPECT_EQ(prefs.length_units, 25.4);
}

TEST(PrefsNames, LogicFunctionsRoundTripAndUnknownsAreFalse) {
    Names names = QorControlPrefs::logicFunctionNames();
    // Stops the test on a wrong size, since the loop below indexes the list up to 13.
    ASSERT_EQ(names.size(), 14u);
    EXPECT_EQ(names, (Names{"FALSE", "TRUE", "A", "NA", "B", "NB", "A AND B", "A OR B", "A XOR B",
                            "A EQUAL B", "NA AND B", "A AND NB", "NA OR B", "A OR NB"}));
    for (int number = 0; number < 14; ++number) {
        EXPECT_STREQ(QorControlPrefs::logicFunctionName(number), names[number].c_str());
        EXPECT_EQ(QorControlPrefs::logicFunctionIndex(names[number].c_str()), number);
    }
    EXPECT_EQ(QorControlPrefs::logicFunctionIndex("A XOR B"), 8);
    // Only the whole text matches: a part, another case or a trailing blank gives 0. That is also
    // the index of "FALSE", so a caller can't tell the two apart.
    for (const char* unknown : {"XOR", "a xor b", "A XOR B ", ""}) {
        EXPECT_EQ(QorControlPrefs::logicFunctionIndex(unknown), 0) << unknown;
    }
    for (int outside : {14, -1, 1000}) {
        EXPECT_STREQ(QorControlPrefs::logicFunctionName(outside), "FALSE") << outside;
    }
}

TEST(PrefsNames, TopProgramCaptionIsReplacedOrRemoved) {
    QorControlPrefs prefs;
    std::string caption = "Clean nozzle";
    ASSERT_TRUE(prefs.setTopProgramName(11, caption.c_str()));
    // The record must hold its own copy of the text, not the caller's pointer.
    caption = "changed afterwards";
    EXPECT_EQ(prefs.top_prog_name[11], "Clean nozzle");
    ASSERT_TRUE(prefs.setTopProgramName(11, nullptr));
    EXPECT_FALSE(prefs.top_prog_name[11].has_value());

    // 11 is the last slot accepted; a number outside the range is refused by the return value.
    EXPECT_FALSE(prefs.setTopProgramName(12, "x"));
    EXPECT_FALSE(prefs.setTopProgramName(-1, "x"));
}

}  // namespace
