// The bindings of the I/O and alarm pages on the real settings dialog: every widget the five pages' rows
// name, the pages' cases set on the live widgets and applied, long texts, and the pages' screenshots.
#include <gtest/gtest.h>

#include "tests/config/attribute_rows.h"
#include "tests/dialogs/bind_io_fixture.h"
#include "tests/support/dialogs/widget_readers.h"

#include <cmath>
#include <random>
#include <set>
#include <string>

namespace {

using Case = BindPagesTest::Case;
using P = QorControlPrefs;

// Runs the bindings both ways, from record to widgets and back, on a live dialog. The tables from
// boundPages drive the widget check and the random test, while the case table drives single rules
// with worked values. The round-trip tests compare the written keys before and after an open and
// an apply. They point prefs_ at a record of their own, which open and apply then work on, and put
// ownPrefs_ back before that record goes out of scope.
class SettingsBindIoGui : public BindPagesTest {};

TEST_F(SettingsBindIoGui, EveryBoundWidgetIsThereWithAKindItsRuleReads) {
    int count = 0;
    for (const BindingTable* rows : bind_io_test::boundPages()) {
        for (const NamedWidget& bound : boundWidgets(*rows)) {
            GtkWidget* widget = named(bound.name);
            // A missing widget ends the test here, because the next check needs a real widget. A
            // wrong kind is only an expectation, so one run lists all the misfits up to that
            // point.
            ASSERT_TRUE(widget) << bound.name;
            EXPECT_TRUE(widgetFitsKind(widget, bound.kind)) << bound.name;
            ++count;
        }
    }
    // Not a count to keep: a table that lost its %d ranges would name a handful.
    EXPECT_GT(count, 500);
}

// Each case gives a title, a preset for the record, the steps on the opened dialog, a check of the
// applied record and a check of the widgets afterwards. A nullptr stands for a stage the case does
// not need.
TEST_F(SettingsBindIoGui, PageCases) {
    runCases({
        {"the start/pause check off stores -1 twice",
         [](P& p) {
             // Both inputs start in use, with different numbers, so the two -1 values can come
             // from nothing but the single check being switched off.
             p.start_input = 3;
             p.pause_input = 4;
         },
         [](BindPagesTest& t) {
             EXPECT_TRUE(t.isActive("enable_start_pause_inputs_checkbutton"));
             t.setActive("enable_start_pause_inputs_checkbutton", false);
         },
         [](const P& p) {
             EXPECT_EQ(p.start_input, -1);
             EXPECT_EQ(p.pause_input, -1);
         },
         [](BindPagesTest& t) { EXPECT_FALSE(t.isActive("enable_start_pause_inputs_checkbutton")); }},
        {"start -1 and pause 5 open checked with start at -1, and stay",
         [](P& p) {
             // One input in use is enough to open the shared check active. The unused start input
             // then has to show -1 in its spin button, since applying with the check on would
             // otherwise turn it into a real input number.
             p.start_input = -1;
             p.pause_input = 5;
         },
         [](BindPagesTest& t) {
             EXPECT_TRUE(t.isActive("enable_start_pause_inputs_checkbutton"));
             EXPECT_EQ(t.spinValue("start_input_spinbutton"), -1);
             EXPECT_EQ(t.spinValue("pause_input_spinbutton"), 5);
         },
         [](const P& p) {
             EXPECT_EQ(p.start_input, -1);
             EXPECT_EQ(p.pause_input, 5);
         },
         nullptr},
        {"2.5 minutes store 150000 ms", nullptr,
         [](BindPagesTest& t) { t.setSpin("auto_disable_timeout_spinbutton", 2.5); },
         [](const P& p) { EXPECT_EQ(p.auto_disable_timeout, 150000); },
         [](BindPagesTest& t) { EXPECT_EQ(t.spinValue("auto_disable_timeout_spinbutton"), 2.5); }},
        {"in inches a work-area corner stays millimetres, a vacuum coordinate does not",
         [](P& p) { p.length_units = 25.4; },
         [](BindPagesTest& t) {
             // Both edits are made with 25.4 mm to the shown unit, but only the vacuum coordinate
             // is converted: 10 becomes 10 * 25.4 = 254, while the corner's 1000 is stored as
             // 1000.
             t.setSpin("workarea0_maxx_spinbutton", 1000);
             t.setSpin("area1_coord_spinbutton", 10);
         },
         [](const P& p) {
             EXPECT_EQ(p.workarea_ur[0].x, 1000);
             EXPECT_EQ(p.vacuum_area_coords[0], 254);
         },
         [](BindPagesTest& t) { EXPECT_EQ(t.spinValue("area1_coord_spinbutton"), 10); }},
        {"a function text that is no name stores FALSE, unevaluated",
         [](P& p) {
             // Index 8 is the stored form of "A XOR B". The busy and value flags are preset to
             // true so that the check below proves apply clears them along with the function.
             p.log_func_input_f[3] = 8;
             p.log_func_input_busy[3] = true;
             p.log_func_input_value[3] = true;
         },
         [](BindPagesTest& t) {
             EXPECT_EQ(t.textOf("logfunc3_f_entry"), "A XOR B");
             t.setText("logfunc3_f_entry", "A NAND B");
         },
         [](const P& p) {
             // Index 0 is FALSE, the fallback for a text that matches no function name. A stored
             // index out of range, such as the 99 further down, ends at the same 0.
             EXPECT_EQ(p.log_func_input_f[3], 0);
             EXPECT_FALSE(p.log_func_input_busy[3]);
             EXPECT_FALSE(p.log_func_input_value[3]);
         },
         [](BindPagesTest& t) { EXPECT_EQ(t.textOf("logfunc3_f_entry"), "FALSE"); }},
        {"a known function name stores its index", nullptr,
         [](BindPagesTest& t) { t.setText("logfunc9_f_entry", "NA OR B"); },
         [](const P& p) { EXPECT_EQ(p.log_func_input_f[9], 12); }, nullptr},
        {"a function index of 99 shows FALSE", [](P& p) { p.log_func_input_f[0] = 99; },
         [](BindPagesTest& t) { EXPECT_EQ(t.textOf("logfunc0_f_entry"), "FALSE"); },
         [](const P& p) { EXPECT_EQ(p.log_func_input_f[0], 0); }, nullptr},
        {"both severity flags show pause, and apply stores pause alone",
         [](P& p) {
             // The record can hold both flags, but the radio buttons can show one severity. Pause
             // wins when the page is filled, and apply writes the flags from the radio buttons, so
             // the error flag is lost even though nobody touched the alarm.
             p.alarm_generate_error[4] = true;
             p.alarm_generate_pause[4] = true;
         },
         [](BindPagesTest& t) { EXPECT_TRUE(t.isActive("alarm4_pause_severity_radiobutton")); },
         [](const P& p) {
             EXPECT_FALSE(p.alarm_generate_error[4]);
             EXPECT_TRUE(p.alarm_generate_pause[4]);
         },
         [](BindPagesTest& t) { EXPECT_TRUE(t.isActive("alarm4_pause_severity_radiobutton")); }},
        {"no severity flag shows warning; error alone shows error",
         [](P& p) { p.alarm_generate_error[7] = true; },
         [](BindPagesTest& t) {
             EXPECT_TRUE(t.isActive("alarm7_error_severity_radiobutton"));
             // Warning has no flag of its own: it is what the page shows when neither error nor
             // pause is set. Alarm 8 is left at its defaults to cover that.
             EXPECT_TRUE(t.isActive("alarm8_warning_severity_radiobutton"));
         },
         [](const P& p) {
             EXPECT_TRUE(p.alarm_generate_error[7]);
             EXPECT_FALSE(p.alarm_generate_pause[7]);
             EXPECT_FALSE(p.alarm_generate_error[8]);
         },
         nullptr},
        {"the jog output not used shows 0, unchecked", [](P& p) { p.jog_output = -1; },
         [](BindPagesTest& t) {
             // The unused jog output shows 0, unlike the unused inputs in the next case, which
             // show -1. Since 0 could pass for an output number, it is the unchecked box that
             // makes apply store -1 again.
             EXPECT_FALSE(t.isActive("jog_output_enabled_checkbutton"));
             EXPECT_EQ(t.spinValue("jog_output_spinbutton"), 0);
         },
         [](const P& p) { EXPECT_EQ(p.jog_output, -1); }, nullptr},
        {"the home-ready and automatic-start inputs not used show -1, unchecked",
         [](P& p) {
             p.ready_for_home_input = -1;
             p.autostart_input = -1;
         },
         [](BindPagesTest& t) {
             EXPECT_FALSE(t.isActive("enable_homeready_checkbutton"));
             EXPECT_EQ(t.spinValue("homeready_input_spinbutton"), -1);
             EXPECT_FALSE(t.isActive("enable_autostart_checkbutton"));
             EXPECT_EQ(t.spinValue("autostart_input_spinbutton"), -1);
         },
         [](const P& p) {
             EXPECT_EQ(p.ready_for_home_input, -1);
             EXPECT_EQ(p.autostart_input, -1);
         },
         nullptr},
        {"the home-ready input checked stores its number", nullptr,
         [](BindPagesTest& t) {
             t.setActive("enable_homeready_checkbutton", true);
             t.setSpin("homeready_input_spinbutton", 12);
         },
         [](const P& p) { EXPECT_EQ(p.ready_for_home_input, 12); }, nullptr},
        {"the vacuum radios store the named button", nullptr,
         [](BindPagesTest& t) {
             // Switching one radio button on releases the others of its group, so each setting
             // needs one call. The vacuum_x button is read afterwards to show that it was
             // released.
             t.setActive("enable_all_areas_radiobutton", true);
             t.setActive("vacuum_y_radiobutton", true);
         },
         [](const P& p) {
             EXPECT_TRUE(p.vacuum_disable_state);
             EXPECT_TRUE(p.vacuum_orient_y);
         },
         [](BindPagesTest& t) { EXPECT_FALSE(t.isActive("vacuum_x_radiobutton")); }},
    });
}

// An alarm caption longer than its buffer keeps 1023 characters and never writes past it.
TEST_F(SettingsBindIoGui, LongCaptionIsCut) {
    open();
    const std::string caption(2000, 'c');
    setText("alarm12_caption_entry", caption);
    apply();
    // Building the string reads up to the terminating null, so this also depends on the cut
    // caption being terminated. 1023 characters and the null take 1024 bytes.
    EXPECT_EQ(std::string(prefs_->alarm_caption[12]), caption.substr(0, 1023));
}

// Every key of the record as the file holds it.
std::vector<AttributeRow> keysOf(const QorControlPrefs& prefs) {
    // Comparing the written attributes lets a difference be reported by key name. A field that
    // write_attributes does not write is outside what the round-trip tests can notice.
    return rowsOf(*prefs.write_attributes());
}

// The keys whose values differ between two writes of one record.
std::set<std::string> changedKeys(const std::vector<AttributeRow>& before,
                                  const std::vector<AttributeRow>& after) {
    std::set<std::string> changed;
    // Rows are paired by position, so both writes must give the same keys in the same order. A key
    // present in one write alone fails here, and the loop stops at the shorter list to stay in
    // bounds.
    EXPECT_EQ(before.size(), after.size());
    for (std::size_t k = 0; k < std::min(before.size(), after.size()); ++k) {
        if (!(before[k] == after[k])) {
            changed.insert(before[k].name);
            // Each difference fails by itself with both rows printed. The returned set carries
            // only the names, for the caller's comparison with the empty set.
            ADD_FAILURE() << before[k] << " became " << after[k];
        }
    }
    return changed;
}

// Millimetres per shown unit: 1 for millimetres, 10 for centimetres, 25.4 for inches. The last one
// makes stored lengths go through a division and a multiplication that need not cancel exactly.
constexpr double kDisplayUnits[] = {1.0, 10.0, 25.4};

// Opening the dialog on the defaults and applying it changes nothing but the board version, which
// choosing a driver by name sets to 1.0.
TEST_F(SettingsBindIoGui, DefaultsComeBackFromOpenAndApply) {
    for (double units : kDisplayUnits) {
        SCOPED_TRACE(units);
        // A new record for each unit keeps what one pass applied from becoming the starting point
        // of the next.
        testsupport::ScopedPrefs fresh;
        prefs_ = &*fresh;
        fresh->length_units = units;
        // Set before the snapshot, because apply leaves 1.0 here and any other starting value
        // would count as a changed key.
        fresh->driver_board_version = 1.0;
        const std::vector<AttributeRow> before = keysOf(*fresh);
        open();
        apply();
        EXPECT_EQ(changedKeys(before, keysOf(*fresh)), std::set<std::string>{});
        // Must come before the end of the block, where fresh is destroyed and prefs_ would be left
        // dangling.
        prefs_ = &*ownPrefs_;
    }
    // The same steps with the board version left at its default, to pin down the one change that
    // the loop above keeps out of its comparison.
    testsupport::ScopedPrefs fresh;
    prefs_ = &*fresh;
    open();
    apply();
    EXPECT_EQ(fresh->driver_board_version, 1.0);
    prefs_ = &*ownPrefs_;
}

// Sets every bound widget to a value it can hold: a spin button within its range at its digits, a check
// button either way, a radio button on or left, an entry to a number, a listed text or any text.
void setRandomly(GtkWidget* widget, std::mt19937& random) {
    std::uniform_real_distribution<double> unit(0, 1);
    // The order of the type tests matters: in GTK a spin button is also an entry, and a radio
    // button is also a toggle button. The derived kinds have to be tested first or they would be
    // handled as the plain ones.
    if (GTK_IS_SPIN_BUTTON(widget)) {
        GtkAdjustment* range = gtk_spin_button_get_adjustment(GTK_SPIN_BUTTON(widget));
        const double scale = std::pow(10.0, gtk_spin_button_get_digits(GTK_SPIN_BUTTON(widget)));
        const double value = range->lower + unit(random) * (range->upper - range->lower);
        // Rounding keeps to the digits the button displays: with 2 digits 3.14159 becomes 3.14. It
        // can step over a limit that is finer than the digits, as 0.96 with 1 digit becomes 1.0
        // above an upper limit of 0.97, so the result is clamped again.
        gtk_spin_button_set_value(GTK_SPIN_BUTTON(widget),
                                  std::clamp(std::round(value * scale) / scale, range->lower, range->upper));
    } else if (GTK_IS_RADIO_BUTTON(widget)) {
        // Radio buttons are only switched on, since a group leaves one button active and changes
        // by choosing another. When several of a group are picked, the last one stays.
        if (unit(random) < 0.5) {
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget), true);
        }
    } else if (GTK_IS_TOGGLE_BUTTON(widget)) {
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget), unit(random) < 0.5);
    } else if (GTK_IS_ENTRY(widget)) {
        // The entry of a GtkCombo has the combo as its parent, which gives access to the listed
        // texts. Any other entry gets an empty list.
        const std::vector<std::string> listed = GTK_IS_COMBO(widget->parent)
                                                    ? testsupport::comboItemsOf(widget->parent)
                                                    : std::vector<std::string>{};
        std::string text;
        const double pick = unit(random);
        // Four in ten texts are numbers and three in ten come from the list. An entry without a
        // list falls through to free text for those three as well, and the empty check also keeps
        // size() - 1 from wrapping round.
        if (pick < 0.4) {
            text = std::to_string(std::uniform_int_distribution<int>(0, 99999)(random));
        } else if (pick < 0.7 && !listed.empty()) {
            text = listed[std::uniform_int_distribution<std::size_t>(0, listed.size() - 1)(random)];
        } else {
            const int length = std::uniform_int_distribution<int>(0, 30)(random);
            for (int k = 0; k < length; ++k) {
                // Space to tilde is the printable ASCII range, which is valid UTF-8 as GTK
                // requires. A length of 0 is possible, so empty entries are covered too.
                text += char(std::uniform_int_distribution<int>(' ', '~')(random));
            }
        }
        gtk_entry_set_text(GTK_ENTRY(widget), text.c_str());
    }
}

// A record made through the widgets in each display unit, with the measuring cycles starting at the
// current position (-1000000), comes back unchanged from opening the dialog and applying it.
TEST_F(SettingsBindIoGui, RandomRecordComesBackFromOpenAndApply) {
    // The fixed seed makes a failure repeatable. The generator lives outside the loop, so each
    // unit continues the sequence and gets different values.
    std::mt19937 random(119);
    for (double units : kDisplayUnits) {
        SCOPED_TRACE(units);
        testsupport::ScopedPrefs fresh;
        prefs_ = &*fresh;
        fresh->length_units = units;
        open();
        for (const BindingTable* rows : bind_io_test::boundPages()) {
            for (const NamedWidget& bound : boundWidgets(*rows)) {
                setRandomly(named(bound.name), random);
            }
        }
        apply();
        // Written straight into the record after the apply, so that the random widget values
        // cannot replace it. The next open and apply must carry this marker through the unit
        // conversion unchanged.
        for (double* start : {&fresh->tool_measuring_start_x, &fresh->tool_measuring_start_y,
                              &fresh->radius_measuring_start_x, &fresh->radius_measuring_start_y,
                              &fresh->mat_thick_measuring_start_x, &fresh->mat_thick_measuring_start_y}) {
            *start = -1000000;
        }
        // The snapshot is taken after the first apply because that apply may correct what was
        // entered, for instance an unknown function name to FALSE. From then on the record is in
        // its stored form, and a second pass must not alter it.
        const std::vector<AttributeRow> before = keysOf(*fresh);
        open();
        apply();
        EXPECT_EQ(changedKeys(before, keysOf(*fresh)), std::set<std::string>{});
        prefs_ = &*ownPrefs_;
    }
}

TEST_F(SettingsBindIoGui, Screenshots) {
    // These values are set before open, which fills the widgets, so that the pictures show a start
    // input in use and an alarm with pause severity.
    prefs_->start_input = 2;
    prefs_->alarm_generate_pause[1] = true;
    open();
    saveScreenshot("vbox28", "enable_start_pause_inputs_checkbutton", "settings_dialog_io.png");
    saveScreenshot("vbox28", "toolmeasuring_enable_checkbutton", "settings_dialog_io_measuring.png");
    saveScreenshot("vbox23", "alarm0_active_checkbutton", "settings_dialog_alarms.png");
}

}  // namespace
