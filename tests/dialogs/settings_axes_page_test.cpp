// Page 7 of the settings dialog, "Axis Parameters", read back from the live tree under Xvfb: the
// thirteen frames, the common block under each axis's prefix, the gantry, rotary and second-head rows,
// how arrows, typing and bounds treat the spin buttons, the handlers the page connects, and screenshots.
#include <gtest/gtest.h>

#include "tests/dialogs/settings_page_fixture.h"

#include <set>
#include <string>
#include <vector>

using settings_page::isActive;
using settings_page::titleAround;
using testsupport::labelTextOf;
using testsupport::widgetName;

namespace {

// Holds the axis page against tables: the frame titles in order, and for every axis the prefix,
// frame and gearing fields that its widget names are formed from. The structural tests read the
// dialog as built, while those that press keys or type call show() first, since input needs a
// focused field. Two further kinds of check complete them: names that must not exist, and the
// handler calls the recorder notes when a value changes or the setup button is clicked. A change
// to a name, bound or start value in the builder therefore has to be repeated in the tables here.
const char* const kAxesFrameTitles[] = {
    "X Axis:",
    "Y Axis:",
    "Z Axis:",
    "U/V Gantry Axis:",
    "W(Z) Gantry Axis:",
    "Tool Orientation C Axis:",
    "A Axis (Vect. Blend. Interp):",
    "B Axis (Vect. Blend. Interp):",
    "Second Head X2 Axis:",
    "Second Head Y2 Axis:",
    "Second Head Z2 Axis:",
    "Second Head C2 Axis:",
    "Homing Configuration:",
};

// Each axis frame's prefix, row 4 (or the gantry's gearing entries) and what stands after it.
const struct {
    // Joined directly to a suffix that starts with an underscore: "x2" and "_drive_spinbutton"
    // give "x2_drive_spinbutton".
    const char* prefix;
    const char* frame;
    // The order matters: the test takes the entry at index 1 as the microsteps field and the last
    // one as the distance or ratio.
    std::vector<const char*> gearing;
    // Null also marks the frame as a gantry, which moves the expected row from 4 to 6.
    const char* unit;  // the named unit label after a distance; "X" after a ratio; none for a gantry
    // True where the microsteps field is wrapped in a GtkAlignment, so that its direct parent is
    // not the table.
    bool alignedMicrosteps;
} kAxes[] = {
    {"x",
     "X Axis:",
     {"_turn_steps_spinbutton", "_microsteps_spinbutton", "_turn_dist_spinbutton"},
     "units23_label",
     false},
    {"y",
     "Y Axis:",
     {"_turn_steps_spinbutton", "_microsteps_spinbutton", "_turn_dist_spinbutton"},
     "units24_label",
     false},
    {"z",
     "Z Axis:",
     {"_turn_steps_spinbutton", "_microsteps_spinbutton", "_turn_dist_spinbutton"},
     "units25_label",
     true},
    {"uv",
     "U/V Gantry Axis:",
     {"_turn_steps_entry", "_microsteps_entry", "_turn_dist_entry"},
     nullptr,
     false},
    {"w",
     "W(Z) Gantry Axis:",
     {"_turn_steps_entry", "_microsteps_entry", "_turn_dist_entry"},
     nullptr,
     false},
    {"c",
     "Tool Orientation C Axis:",
     {"_turn_steps_spinbutton", "_microsteps_spinbutton", "_trans_ratio_spinbutton"},
     "X",
     false},
    {"a",
     "A Axis (Vect. Blend. Interp):",
     {"_turn_steps_spinbutton", "_microsteps_spinbutton", "_trans_ratio_spinbutton"},
     "X",
     false},
    {"b",
     "B Axis (Vect. Blend. Interp):",
     {"_turn_steps_spinbutton", "_microsteps_spinbutton", "_trans_ratio_spinbutton"},
     "X",
     false},
    {"x2",
     "Second Head X2 Axis:",
     {"_turn_steps_spinbutton", "_microsteps_spinbutton", "_turn_dist_spinbutton"},
     "units56_label",
     true},
    {"y2",
     "Second Head Y2 Axis:",
     {"_turn_steps_spinbutton", "_microsteps_spinbutton", "_turn_dist_spinbutton"},
     "units57_label",
     true},
    {"z2",
     "Second Head Z2 Axis:",
     {"_turn_steps_spinbutton", "_microsteps_spinbutton", "_turn_dist_spinbutton"},
     "units54_label",
     true},
    {"c2",
     "Second Head C2 Axis:",
     {"_turn_steps_spinbutton", "_microsteps_spinbutton", "_trans_ratio_spinbutton"},
     "X",
     false},
};

// The suffixes that all twelve axes share, gantries included; the gearing suffixes differ and are
// kept with each axis.
const char* const kWiring[] = {"_drive_spinbutton", "_inv_dir_checkbutton", "_homesensor_input_spinbutton",
                               "_homesensor_on_state_checkbutton"};

// Names a slip of the prefixes or of the gantry frames would make.
const char* const kNeverBuilt[] = {
    "u_drive_spinbutton",         "v_drive_spinbutton",        "uv_turn_dist_spinbutton",
    "uv_align_offset_spinbutton", "uv_turn_steps_spinbutton",  "w_microsteps_spinbutton",
    "x_trans_ratio_spinbutton",   "c_turn_dist_spinbutton",    "x2_trans_ratio_spinbutton",
    "c2_turn_dist_spinbutton",    "uv_trans_ratio_spinbutton", "a_gantry_min_spinbutton",
};

// GTK puts each new radio button at the head of the group's list, so the walk meets the newest
// first. Inserting every caption at the front turns this round: a list C, B, A comes back as A, B,
// C, the order in which the buttons were made.
std::vector<std::string> groupCaptions(GtkWidget* radio) {
    std::vector<std::string> captions;
    for (GSList* member = gtk_radio_button_get_group(GTK_RADIO_BUTTON(radio)); member;
         member = member->next) {
        captions.insert(captions.begin(), testsupport::captionOf(GTK_WIDGET(member->data)));
    }
    return captions;
}

}  // namespace

// Adds nothing to the shared page fixture; it gives this page's tests a suite name of their own.
class SettingsLayoutAxesGui : public SettingsPageTest {};

TEST_F(SettingsLayoutAxesGui, ThirteenFramesStandUnderThePageTitle) {
    const std::vector<GtkWidget*> frames = settings_page::framesOf(named("vbox4"));
    // Stops the test when the numbers differ, because the loop uses one index for both the frames
    // and the titles.
    ASSERT_EQ(frames.size(), std::size(kAxesFrameTitles));
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(kAxesFrameTitles[i]);
        EXPECT_EQ(settings_page::frameTitle(frames[i]), kAxesFrameTitles[i]);
        // True for the last frame alone, index 12 of 13. Homing differs from the axis frames in
        // having a markup title and a border of 4 instead of 0.
        const bool homing = i + 1 == frames.size();
        EXPECT_EQ(gtk_label_get_use_markup(GTK_LABEL(gtk_frame_get_label_widget(GTK_FRAME(frames[i])))),
                  homing);
        EXPECT_EQ(gtk_container_get_border_width(GTK_CONTAINER(frames[i])), homing ? 4u : 0u);
        const testsupport::BoxPacking packing = testsupport::boxPackingOf(frames[i]);
        // No frame takes spare height, unlike the last frame of the alarm page.
        EXPECT_TRUE(!packing.expand && packing.fill);
    }
}

TEST_F(SettingsLayoutAxesGui, EveryAxisFrameHoldsTheBlockUnderItsOwnPrefix) {
    for (const auto& axis : kAxes) {
        SCOPED_TRACE(axis.prefix);
        // Collects seven names per axis, four for the wiring and three for the gearing, with the
        // distance or ratio in last place for the row check below.
        std::vector<std::string> names;
        for (const char* suffix : kWiring) {
            names.push_back(axis.prefix + std::string(suffix));
        }
        for (const char* suffix : axis.gearing) {
            names.push_back(axis.prefix + std::string(suffix));
        }
        for (const std::string& name : names) {
            ASSERT_TRUE(named(name)) << name;
            // Registration alone would not show a block built into the wrong frame, so the title
            // is looked up from the widget outwards.
            EXPECT_EQ(titleAround(named(name)), axis.frame) << name;
        }
        // Row 4 of the block (row 6 of a gantry frame) and what its column 2 holds.
        GtkWidget* perTurn = named(names.back());
        // Leaves table null when the field is wrapped in something else, so that the next line
        // ends the test instead of the cell checks working on a wrong container.
        GtkWidget* table = GTK_IS_TABLE(perTurn->parent) ? perTurn->parent : nullptr;
        ASSERT_TRUE(table);
        // A gantry frame has its distance two rows lower, in row 6.
        const guint row = axis.unit ? 4 : 6;
        EXPECT_EQ(testsupport::tableCellOf(perTurn).top, row);
        GtkWidget* after = settings_page::cellAt(table, 2, row);
        // Three cases for column 2: a gantry has nothing there, a ratio is followed by a label
        // reading "X" that is known by its text, and a distance by a unit label known by its name.
        // For prefix "x" that is units23_label in row 4, reading "units".
        if (!axis.unit) {
            EXPECT_FALSE(after);
        } else if (std::string(axis.unit) == "X") {
            EXPECT_EQ(labelTextOf(after), "X");
        } else {
            EXPECT_EQ(widgetName(after), axis.unit);
            EXPECT_EQ(labelTextOf(after), "units");
        }
        // Index 1 of the gearing list is the microsteps field, whether it is a spin button or a
        // gantry's entry.
        GtkWidget* microsteps = named(axis.prefix + std::string(axis.gearing[1]));
        EXPECT_EQ(GTK_IS_ALIGNMENT(microsteps->parent), axis.alignedMicrosteps);
    }
    for (const char* name : kNeverBuilt) {
        // Reads the window's data directly, where an unregistered name simply gives null.
        EXPECT_FALSE(g_object_get_data(G_OBJECT(dialog_), name)) << name;
    }
    // The U/V frame's offset field is named with "gantry" and not with the frame's prefix "uv", so
    // it cannot be checked through the table above; the W(Z) frame's does bear its prefix.
    EXPECT_EQ(titleAround(named("gantry_align_offset_spinbutton")), "U/V Gantry Axis:");
    EXPECT_EQ(titleAround(named("units44_label")), "U/V Gantry Axis:");
    EXPECT_EQ(titleAround(named("w_align_offset_spinbutton")), "W(Z) Gantry Axis:");
    EXPECT_EQ(titleAround(named("units26_label")), "W(Z) Gantry Axis:");
    // The captions of Y and X differ by one space and are compared exactly, so the frames cannot
    // be built from one shared text.
    EXPECT_EQ(testsupport::captionOf(named("y_homesensor_on_state_checkbutton")), "Active  High");
    EXPECT_EQ(testsupport::captionOf(named("x_homesensor_on_state_checkbutton")), "Active High");
    // An empty string stands for a widget without a tooltip. The same kind of field may have one
    // under one prefix and none under another.
    EXPECT_EQ(testsupport::tooltipOf(named("w_inv_dir_checkbutton")), "");
    EXPECT_EQ(testsupport::tooltipOf(named("x_inv_dir_checkbutton")), "Invert Axis Direction.");
    EXPECT_EQ(testsupport::tooltipOf(named("c2_trans_ratio_spinbutton")), "C Axis transmition ratio.");
    EXPECT_EQ(testsupport::tooltipOf(named("a_trans_ratio_spinbutton")), "");
}

TEST_F(SettingsLayoutAxesGui, ArrowKeysWrapOrStopAtTheBounds) {
    show();
    // A row gives the field, its start value, the key and the value after it. Where the result is
    // the opposite bound the field wraps, as x_drive does from 9 to 0; where it equals the start
    // the field stops, as z_turn_steps does at 16384. Angles differ among themselves: A's minimum
    // and maximum wrap, its home angle does not. Page Up in the last row reaches the bound 9 from
    // 0 without going round.
    expectKeySteps({
        {"x_drive_spinbutton", 9, GDK_Up, 0},
        {"c2_drive_spinbutton", 0, GDK_Down, 9},
        {"y_homesensor_input_spinbutton", 1023, GDK_Up, 0},
        {"uv_align_output_spinbutton", 1023, GDK_Up, 0},
        {"w_align_output_spinbutton", 0, GDK_Down, 1023},
        {"z_turn_steps_spinbutton", 16384, GDK_Up, 16384},
        {"z_turn_steps_spinbutton", 10, GDK_Down, 10},
        {"b_microsteps_spinbutton", 1000, GDK_Up, 1000},
        {"b_microsteps_spinbutton", 1, GDK_Down, 1},
        {"x_turn_dist_spinbutton", 10000, GDK_Up, 10000},
        {"y2_turn_dist_spinbutton", 0.00999999977648, GDK_Down, 0.00999999977648},
        {"c_trans_ratio_spinbutton", 1000, GDK_Up, 1000},
        {"a_min_angle_spinbutton", 7200, GDK_Up, -7200},
        {"a_max_angle_spinbutton", -7200, GDK_Down, 7200},
        {"a_home_angle_spinbutton", 7200, GDK_Up, 7200},
        {"a_home_angle_spinbutton", -7200, GDK_Down, -7200},
        {"c_encoder_res_spinbutton", 65536, GDK_Up, 128},
        {"gantry_align_offset_spinbutton", 5, GDK_Up, -5},
        {"a_gantry_align_offset_spinbutton", 2, GDK_Up, 2},
        {"x2_home_spinbutton", -10000, GDK_Down, 10000},
        {"x_drive_spinbutton", 0, GDK_Page_Up, 9},
    });
    // The steps above show this field wrapping from 65536 to 128; here both bounds are read from
    // the adjustment itself.
    GtkAdjustment* encoder = gtk_spin_button_get_adjustment(spin("c_encoder_res_spinbutton"));
    EXPECT_EQ(gtk_spin_button_get_digits(spin("c_encoder_res_spinbutton")), 0u);
    EXPECT_EQ(encoder->lower, 128);
    EXPECT_EQ(encoder->upper, 65536);
    // The lower bound is passed on as written, not rounded to 0.01.
    char lower[32];
    // Twelve significant digits are enough to tell the two apart: a bound of 0.01 would be printed
    // as "0.01".
    g_snprintf(lower, sizeof lower, "%.12g",
               gtk_spin_button_get_adjustment(spin("x2_turn_dist_spinbutton"))->lower);
    EXPECT_STREQ(lower, "0.00999999977648");
    // The X axis has exactly 0.01 as its lower bound, so the two distance fields must not be given
    // a common constant.
    EXPECT_EQ(gtk_spin_button_get_adjustment(spin("x_turn_dist_spinbutton"))->lower, 0.01);
    EXPECT_EQ(gtk_spin_button_get_adjustment(spin("c2_trans_ratio_spinbutton"))->step_increment,
              0.00999999977648);
    EXPECT_EQ(gtk_spin_button_get_adjustment(spin("a_gantry_align_offset_spinbutton"))->step_increment,
              0.10000000149);
}

TEST_F(SettingsLayoutAxesGui, StartValuesAreTheBuildersAndEverySpinButtonIsNumeric) {
    // The start values follow no rule across the axes: Z starts at drive 2, U/V at 5 and B at 3.
    // They are therefore listed one by one.
    const struct {
        const char* name;
        double value;
    } starts[] = {
        {"x_drive_spinbutton", 0},
        {"y_drive_spinbutton", 1},
        {"z_drive_spinbutton", 2},
        {"uv_drive_spinbutton", 5},
        {"w_homesensor_input_spinbutton", 5},
        {"b_drive_spinbutton", 3},
        {"x2_drive_spinbutton", 8},
        {"c2_drive_spinbutton", 9},
        {"c2_homesensor_input_spinbutton", 3},
        {"y_homesensor_input_spinbutton", 1},
        {"z_homesensor_input_spinbutton", 0},
        {"z2_turn_steps_spinbutton", 200},
        {"c_microsteps_spinbutton", 10},
        {"c_encoder_res_spinbutton", 1024},
        {"c_max_angle_spinbutton", 360},
        {"c2_max_angle_spinbutton", 360},
        {"a_gantry_drive_spinbutton", 3},
        {"a_gantry_homesensor_spinbutton", 3},
    };
    for (const auto& start : starts) {
        // An exact comparison of doubles is sound here because all the listed values are whole
        // numbers.
        EXPECT_EQ(valueOf(start.name), start.value) << start.name;
    }
    // Covers every spin button found below the page's box, including those that the table above
    // does not list.
    for (GtkWidget* widget : settings_page::spinButtonsIn(named("vbox4"))) {
        SCOPED_TRACE(widgetName(widget));
        EXPECT_TRUE(gtk_spin_button_get_numeric(GTK_SPIN_BUTTON(widget)));
        EXPECT_EQ(GTK_SPIN_BUTTON(widget)->climb_rate, 1);
        EXPECT_EQ(gtk_spin_button_get_adjustment(GTK_SPIN_BUTTON(widget))->page_size, 0);
    }
}

TEST_F(SettingsLayoutAxesGui, GantryEntriesRefuseTypingAndShowTheirMainAxis) {
    show();
    for (const char* prefix : {"uv", "w"}) {
        for (const char* field : {"_turn_steps_entry", "_microsteps_entry", "_turn_dist_entry"}) {
            const std::string name = prefix + std::string(field);
            SCOPED_TRACE(name);
            EXPECT_FALSE(gtk_editable_get_editable(GTK_EDITABLE(named(name))));
            // An entry that is not editable can still take the focus, so the typed key does reach
            // it and the unchanged text shows that it was refused.
            focusAtEnd(name);
            type("7");
            // The text names the axis a gantry follows: X/Y for the prefix "uv", Z for "w".
            EXPECT_STREQ(textOf(name), std::string(prefix) == "uv" ? "= X/Y Axis." : "= Z Axis.");
        }
    }
    EXPECT_TRUE(isActive(named("u_gantry_radiobutton")));
    EXPECT_FALSE(isActive(named("v_gantry_radiobutton")));
    EXPECT_EQ(testsupport::tableCellOf(named("u_gantry_radiobutton")->parent).right, 3u);
}

TEST_F(SettingsLayoutAxesGui, OnlyTheZ2LimitsUnitIsOneTheLogicRenames) {
    const struct {
        const char* axis;
        std::vector<std::string> labels;
    } rows[] = {
        {"x2", {"Min X2:", "Home X2:", "Max X2:", "units"}},
        {"y2", {"Min Y2:", "Home Y2:", "Max Y2:", "units"}},
        {"z2", {"Min Z2:", "Home Z2:", "Max Z2", "units"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.axis);
        // The limits of one axis share a box, which is reached here through its minimum field.
        GtkWidget* box = named(row.axis + std::string("_min_spinbutton"))->parent;
        std::vector<std::string> labels;
        GtkWidget* unit = nullptr;
        GList* children = gtk_container_get_children(GTK_CONTAINER(box));
        // Children come in packing order, and unit is overwritten by every label, so after the
        // loop it points to the last one, the unit.
        for (GList* child = children; child; child = child->next) {
            if (GTK_IS_LABEL(child->data)) {
                unit = GTK_WIDGET(child->data);
                labels.push_back(labelTextOf(unit));
            }
        }
        // The list belongs to the caller and is freed here; the widgets in it still belong to the
        // box, so unit stays valid.
        g_list_free(children);
        EXPECT_EQ(labels, row.labels);
        const bool z2 = std::string(row.axis) == "z2";
        EXPECT_EQ(widgetName(unit) == "units55_label", z2);
        // All three units read "units", so the text cannot tell them apart. The widget name can: a
        // label that was given none reports its type's name, which does not begin with "units".
        EXPECT_EQ(widgetName(unit).rfind("units", 0) == 0, z2) << widgetName(unit);
        const testsupport::TableCell cell = testsupport::tableCellOf(box);
        // The boxes of X2 and Y2 take spare width and have no vertical options, while that of Z2
        // fills its cell both ways without expanding.
        EXPECT_EQ(cell.xOptions, z2 ? GTK_FILL : GTK_EXPAND | GTK_FILL);
        EXPECT_EQ(cell.yOptions, z2 ? GTK_FILL : 0);
        EXPECT_EQ(named(row.axis + std::string("_home_spinbutton"))->parent, box);
    }
}

TEST_F(SettingsLayoutAxesGui, TheRotationLimitGroupsHaveOneActiveMemberAsBuilt) {
    const struct {
        const char* first;
        std::vector<std::string> captions;
    } groups[] = {
        {"rot_no_limit_radiobutton",
         {"No Limit", "+/- 90 Deg", "+/- 180 Deg", "0-180 Deg", "0-360 Deg", "Custom"}},
        {"c2_no_limit_radiobutton", {"No Limit", "Custom"}},
    };
    for (const auto& group : groups) {
        SCOPED_TRACE(group.first);
        // The captions are expected in the order the buttons were made, so both a reordered group
        // and a button that joined the wrong group fail here.
        EXPECT_EQ(groupCaptions(named(group.first)), group.captions);
        int active = 0;
        for (GSList* m = gtk_radio_button_get_group(GTK_RADIO_BUTTON(named(group.first))); m; m = m->next) {
            // A true result adds one, so the sum is the number of active members. The check after
            // the loop then requires that the active one is the first.
            active += isActive(GTK_WIDGET(m->data));
        }
        EXPECT_EQ(active, 1);
        EXPECT_TRUE(isActive(named(group.first)));
    }
    // The number in the name is the whole span and the caption gives the half on either side: 180
    // runs from -90 to +90, 360 from -180 to +180.
    EXPECT_EQ(testsupport::captionOf(named("rot_limit_180_radiobutton")), "+/- 90 Deg");
    EXPECT_EQ(testsupport::captionOf(named("rot_limit_360_radiobutton")), "+/- 180 Deg");
    EXPECT_EQ(testsupport::tooltipOf(named("rot_limit_180_radiobutton")), "Axis limits = -90 to +90 Deg.");
    EXPECT_EQ(titleAround(named("c2_limit_custom_radiobutton")), "Second Head C2 Axis:");
}

TEST_F(SettingsLayoutAxesGui, TheAGantryCheckButtonSitsInTheFramesTableOutsideTheRowsBox) {
    GtkWidget* check = named("enable_a_gantry_checkbutton");
    // The frame's table is reached through a field known to lie directly in it, as the table's own
    // name is not used here.
    GtkWidget* aTable = named("a_trans_ratio_spinbutton")->parent;
    EXPECT_EQ(check->parent, aTable);
    // The drive field of the A gantry lies in a different container, so looking for the check
    // button among that field's siblings would miss it.
    EXPECT_NE(check->parent, named("a_gantry_drive_spinbutton")->parent);
    const testsupport::TableCell cell = testsupport::tableCellOf(check);
    // GTK gives a cell by its edges, so 2, 3, 6, 7 is the single cell in column 2 of row 6.
    EXPECT_EQ((std::vector<guint>{cell.left, cell.right, cell.top, cell.bottom}),
              (std::vector<guint>{2, 3, 6, 7}));
    EXPECT_EQ(cell.xOptions, GTK_FILL);
    EXPECT_EQ(testsupport::tooltipOf(check), "");
    // The home angle is the one field of its box inside an event box.
    EXPECT_TRUE(GTK_IS_EVENT_BOX(named("a_home_angle_spinbutton")->parent));
    // Two steps up from the home angle and one step up from the minimum angle lead to the same
    // box, so code that walks from the field to its row must allow for the event box.
    EXPECT_EQ(named("a_home_angle_spinbutton")->parent->parent, named("a_min_angle_spinbutton")->parent);
}

TEST_F(SettingsLayoutAxesGui, HomingHasItsSequenceAndAQuietSetupButton) {
    GtkEntry* sequence = GTK_ENTRY(named("homing_seq_entry"));
    EXPECT_STREQ(gtk_entry_get_text(sequence), "ABZ*");
    EXPECT_TRUE(gtk_editable_get_editable(GTK_EDITABLE(sequence)));
    EXPECT_TRUE(gtk_entry_get_visibility(sequence));
    // The invisible character is set although the entry shows its text as typed; it would be drawn
    // only if visibility were turned off.
    EXPECT_EQ(gtk_entry_get_invisible_char(sequence), gunichar(0x2022));
    GtkButton* setup = GTK_BUTTON(named("setup_home_rotor_pos_button"));
    EXPECT_EQ(gtk_button_get_relief(setup), GTK_RELIEF_HALF);
    // A click on the button leaves the keyboard focus where it was.
    EXPECT_FALSE(gtk_button_get_focus_on_click(setup));
    EXPECT_EQ(GTK_WIDGET(setup)->parent, named("fine_tune_home_checkbutton")->parent);
    // The spaces at the end belong to the caption and are compared with it.
    EXPECT_EQ(testsupport::captionOf(named("fine_tune_home_checkbutton")),
              "Fine tune home position using rotor commutation sensors   ");
}

TEST_F(SettingsLayoutAxesGui, ADistanceChangeAndTheSetupButtonCallTheirHandlers) {
    EXPECT_TRUE(recorder_.calls().empty());  // building set values and texts, and called nothing
    // Setting the value from code emits the same signal as a user's change, so no window has to be
    // shown for the handler to run.
    gtk_spin_button_set_value(spin("x2_turn_dist_spinbutton"), 2.5);
    // Ends the test when no call was noted, since the next line reads the first element.
    ASSERT_EQ(recorder_.calls().size(), 1u);
    EXPECT_EQ(recorder_.calls()[0].handler, "on_turn_dist_spinbutton_changed");
    gtk_spin_button_set_value(spin("c_trans_ratio_spinbutton"), 2.5);  // no handler of its own
    gtk_spin_button_set_value(spin("x2_home_spinbutton"), 2.5);
    // Still one call: neither the ratio nor the home position has reached the recorder, so the
    // handler is tied to the distance field changed above.
    EXPECT_EQ(recorder_.calls().size(), 1u);
    gtk_button_clicked(GTK_BUTTON(named("setup_home_rotor_pos_button")));
    ASSERT_EQ(recorder_.calls().size(), 2u);
    EXPECT_EQ(recorder_.calls()[1].handler, "on_setup_home_rotor_pos_button_clicked");
    // The handler is connected without user data, so it has to find the dialog's widgets by way of
    // the button it is given.
    EXPECT_EQ(recorder_.calls()[1].data, nullptr);
}

TEST_F(SettingsLayoutAxesGui, TypedLettersAreRefusedAndATypedValueBeyondABoundIsClamped) {
    show();
    // The sample mixes whole numbers, decimals and fields with a negative lower bound, as letters
    // must be refused in all of them.
    for (const char* name : {"x_drive_spinbutton", "c_encoder_res_spinbutton", "x2_turn_dist_spinbutton",
                             "a_min_angle_spinbutton", "gantry_align_offset_spinbutton"}) {
        expectLettersRefused(name);
    }
    // A typed value does not wrap as an arrow step does: 12 in the Y drive becomes the bound 9,
    // not 0. Typing 0 as a distance gives each field's own lower bound, 0.01 for X and
    // 0.00999999977648 for Z2.
    expectTypedValues({
        {"x_turn_dist_spinbutton", "0", 0.01},
        {"z2_turn_dist_spinbutton", "0", 0.00999999977648},
        {"y_drive_spinbutton", "12", 9},
        {"a_home_angle_spinbutton", "99999", 7200},
        {"c_encoder_res_spinbutton", "5", 128},
        {"x_microsteps_spinbutton", "0", 1},
    });
}

TEST_F(SettingsLayoutAxesGui, ThePageIsSavedAsScreenshotsFromTopToBottom) {
    // Asks for at least two pictures, so a run that saved just the top of the page would fail.
    EXPECT_GE(savePageScreens(7, "settings_dialog_axes"), 2);  // thirteen frames do not fit one screen
}
