// Page 1 of the settings dialog, "Table Dimensions", read back from the live tree under Xvfb: its seven
// frames, the unit labels as built, the spin buttons that depart from the table coordinates (park angle,
// grip output, the two that the arrows do not move), the wheel on the offsets, and typed letters.
#include <gtest/gtest.h>

#include "tests/dialogs/settings_shown_page.h"
#include "tests/support/dialogs/dialog_dump.h"

#include <algorithm>
#include <string>
#include <vector>

using settings_page::frameTitle;
using testsupport::widgetName;

namespace {

// Compared character for character, so the trailing spaces after "Origin:" and "Position:" and the
// double space in "Tool  Working Areas:" belong to the expected text. The order is that of packing
// in the page's box, and the first test depends on it by index: 5 is the camera frame and 6 the
// material roll frame.
const char* const kTableFrameTitles[] = {
    "Table Limits:",        "Home / Origin: ",     "Park Position: ",       "Global Program Transformation:",
    "Tool  Working Areas:", "Camera View Window:", "Material Roll Control",
};

}  // namespace

class SettingsLayoutTableGui : public SettingsShownPageTest {};

TEST_F(SettingsLayoutTableGui, SevenFramesWithTheirTitlesAndOnlyTheCameraFrameShadowedIn) {
    // The count is asserted first because the loop indexes the title table with each frame's
    // position; an extra frame would otherwise read past its end.
    const std::vector<GtkWidget*> frames = settings_page::framesOf(named("vbox7"));
    ASSERT_EQ(frames.size(), std::size(kTableFrameTitles));
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(kTableFrameTitles[i]);
        EXPECT_EQ(frameTitle(frames[i]), kTableFrameTitles[i]);
        const bool camera = i == 5;
        EXPECT_EQ(gtk_frame_get_shadow_type(GTK_FRAME(frames[i])),
                  camera ? GTK_SHADOW_IN : GTK_SHADOW_ETCHED_IN);
        EXPECT_EQ(gtk_label_get_use_markup(GTK_LABEL(gtk_frame_get_label_widget(GTK_FRAME(frames[i])))),
                  camera);
        EXPECT_EQ(gtk_container_get_border_width(GTK_CONTAINER(frames[i])), i == 6 ? 0u : 1u);
        const testsupport::BoxPacking packing = testsupport::boxPackingOf(frames[i]);
        EXPECT_FALSE(packing.expand);
        EXPECT_TRUE(packing.fill);
    }
    // Two line breaks make a three-line caption. The search with rfind from position 0 can match
    // at the start alone, so it works as a prefix test.
    const std::string caption = testsupport::captionOf(named("tools_share_workarea_checkbutton"));
    EXPECT_EQ(std::count(caption.begin(), caption.end(), '\n'), 2);
    EXPECT_EQ(caption.rfind("All tools share the same working area.\nAssumes", 0), 0u);
}

TEST_F(SettingsLayoutTableGui, TheUnitLabelsReadUnitUntilTheLogicFillsThem) {
    // Numbers 13 to 38 are left out: those the tools page test looks up among them read "units",
    // not "unit".
    std::vector<int> numbers;
    for (int n = 1; n <= 12; ++n) {
        numbers.push_back(n);
    }
    for (int n = 39; n <= 43; ++n) {
        numbers.push_back(n);
    }
    for (int n : numbers) {
        const std::string name = "units" + std::to_string(n) + "_label";
        GtkWidget* label = named(name);
        ASSERT_TRUE(label) << name;
        EXPECT_EQ(testsupport::labelTextOf(label), "unit") << name;
        // Columns count from zero, so each label starts in the table's third column.
        EXPECT_EQ(testsupport::tableCellOf(label).left, 2u) << name;
    }
}

TEST_F(SettingsLayoutTableGui, SpinButtonsThatDepartFromTheTableCoordinates) {
    // These numbers are compared exactly, as doubles, so 0.0010000000475 can't be shortened to
    // 0.001. A step of 0 is what keeps the arrow keys from moving the slip compensation and the
    // edge alignment.
    const struct {
        const char* name;
        double value, lower, upper, step, page;
        guint digits;
    } spins[] = {
        {"limit_maxx_spinbutton", 1500, -100000, 100000, 1, 10, 4},
        {"limit_maxy_spinbutton", 1000, -100000, 100000, 1, 10, 4},
        {"park_c_spinbutton", 0, -360, 360, 1, 0, 4},
        {"mat_roll_grip_output_spinbutton", 1, 0, 1000, 1, 1, 0},
        {"mat_roll_slip_comp_spinbutton", 0, -100, 100, 0, 1, 4},
        {"mat_roll_edge_align_spinbutton", 0, 0, 10000, 0, 1, 4},
        {"mat_roll_speed_spinbutton", 1, 0.0010000000475, 100, 1, 0, 4},
        {"mat_roll_enable_grip_delay_spinbutton", 100, 0, 60000, 0.1, 1, 1},
    };
    for (const auto& s : spins) {
        SCOPED_TRACE(s.name);
        const GtkAdjustment* a = gtk_spin_button_get_adjustment(spin(s.name));
        EXPECT_EQ((std::vector<double>{a->value, a->lower, a->upper, a->step_increment, a->page_increment}),
                  (std::vector<double>{s.value, s.lower, s.upper, s.step, s.page}));
        EXPECT_EQ(gtk_spin_button_get_digits(spin(s.name)), s.digits);
    }
    EXPECT_STREQ(textOf("mat_roll_grip_output_spinbutton"), "1");
    // The label is found by its place, third column and thirteenth row of the speed field's own
    // table, so a row inserted above it moves the cell this looks in.
    GtkWidget* speedUnit = settings_page::cellAt(named("mat_roll_speed_spinbutton")->parent, 2, 12);
    EXPECT_EQ(testsupport::labelTextOf(speedUnit), "m/min");
    EXPECT_TRUE(gtk_label_get_single_line_mode(GTK_LABEL(speedUnit)));
    // Without wrapping a key stops at the limit, and numeric mode is what turns letters away; the
    // key and typing checks below rely on both.
    for (GtkWidget* widget : testsupport::widgetAndDescendants(named("vbox7"))) {
        if (GTK_IS_SPIN_BUTTON(widget)) {
            EXPECT_FALSE(gtk_spin_button_get_wrap(GTK_SPIN_BUTTON(widget))) << widgetName(widget);
            EXPECT_TRUE(gtk_spin_button_get_numeric(GTK_SPIN_BUTTON(widget))) << widgetName(widget);
        }
    }

    // Shown after the start values have been read, since the steps below overwrite them.
    showPage(1);
    // A step past a limit ends on it: 359.5 plus 1 would be 360.5 and becomes 360. With a step of
    // 0 the up arrow leaves the edge alignment at 5, while Page Up adds its page increment of 1
    // and gives 6. The last park angle row leaves 360 in the field, and its text is read right
    // after.
    expectKeySteps({
        {"park_c_spinbutton", -360, GDK_Down, -360},
        {"park_c_spinbutton", 360, GDK_Up, 360},
        {"park_c_spinbutton", 359.5, GDK_Up, 360},
        {"mat_roll_grip_output_spinbutton", 1000, GDK_Up, 1000},
        {"mat_roll_grip_output_spinbutton", 0, GDK_Down, 0},
        {"mat_roll_slip_comp_spinbutton", 3, GDK_Up, 3},
        {"mat_roll_slip_comp_spinbutton", 3, GDK_Down, 3},
        {"mat_roll_edge_align_spinbutton", 5, GDK_Up, 5},
        {"mat_roll_edge_align_spinbutton", 5, GDK_Page_Up, 6},
        {"limit_maxx_spinbutton", 100000, GDK_Up, 100000},
    });
    EXPECT_STREQ(textOf("park_c_spinbutton"), "360.0000");
    // Out-of-range text is pulled to the nearest limit on Return: -400 becomes -360 and 1200
    // becomes 1000. The rows run in order, so the text checked next is what the last one left.
    expectTypedValues({{"park_c_spinbutton", "-400", -360},
                       {"mat_roll_grip_output_spinbutton", "12.7", 127},  // no decimal point
                       {"mat_roll_grip_output_spinbutton", "1200", 1000}});
    EXPECT_STREQ(textOf("mat_roll_grip_output_spinbutton"), "1000");
    expectLettersRefused("mat_roll_grip_output_spinbutton");
}

TEST_F(SettingsLayoutTableGui, TheWheelLeavesTheOffsetsAndLettersAreRefused) {
    showPage(1);
    for (const char* offset : {"offset_x_spinbutton", "offset_y_spinbutton", "offset_z_spinbutton"}) {
        // Set to a known 7 first, so that a wheel step that did reach the value would show.
        gtk_spin_button_set_value(spin(offset), 7);
        EXPECT_TRUE(testsupport::sendScroll(named(offset), GDK_SCROLL_UP)) << offset;
        EXPECT_EQ(valueOf(offset), 7) << offset;
    }
    // Checked before letters are typed, so it covers the three value changes and the scrolling.
    EXPECT_TRUE(recorder_.calls().empty());
    for (const char* name : {"limit_minx_spinbutton", "park_c_spinbutton", "mat_roll_speed_spinbutton",
                             "camera_window_ur_y_spinbutton", "offset_z_spinbutton"}) {
        expectLettersRefused(name);
    }
}

TEST_F(SettingsLayoutTableGui, ThePageIsSavedAsScreenshotsWithItsWidgetsInTheDialogsDump) {
    // No page has to be shown beforehand, because saving the screens shows the dialog and turns to
    // page 1 itself. The name searched for stands between a line break and a tab, so it must be
    // the whole first field of a dump line and not part of a longer name.
    EXPECT_GE(savePageScreens(1, "settings_dialog_table"), 1);
    // The whole dialog's dump beside them comes from the frame's test; this page is in it.
    EXPECT_NE(testsupport::dumpDialog(dialog_).find("\nmat_roll_use_cnc_program_checkbutton\t"),
              std::string::npos);
}
