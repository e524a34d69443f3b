// Page 2 of the settings dialog, "Tool Parameters", read back from the live tree under Xvfb: its fourteen
// frames, the names the settings logic forms for each tool, every spin button's wrapping and numeric
// mode, the limits and start values that depart from the rest, the label combos, the radio groups, and
// the length limits of the entries.
#include <gtest/gtest.h>

#include "tests/dialogs/settings_shown_page.h"
#include "tests/support/dialogs/dialog_dump.h"
#include "tests/support/gui/warning_catcher.h"

#include <set>
#include <string>
#include <vector>

using settings_page::frameTitle;
using settings_page::isActive;
using testsupport::widgetName;

namespace {

// In packing order, which the first test checks by index. The head control comes first, so the
// frame of tool n stands at index n, and the row check relies on that. Changing the order here or
// putting a frame before the tools breaks that pairing.
const struct {
    const char* name;
    const char* title;
    bool expand;
    bool markup;
} kToolsFrames[] = {
    {"frame19", "Head Up/Down Control:", false, false},
    {"frame1", "Tool 1:", false, false},
    {"frame32", "Tool 2:", true, false},
    {"frame33", "Tool 3:", true, false},
    {"frame34", "Tool 4:", true, false},
    {"frame35", "Tool 5:", true, false},
    {"frame64", "Tool Intensity/Spindle Control:", true, false},
    {"frame120", "Spindle 2:", true, false},
    {"frame98", "2nd Tool Intensity:", true, false},
    {"frame107", "Action on Pause:", true, true},
    {"frame110", "Automatic Tool Loading I/O:", true, true},
    {"frame111", "Tool Enable/Disable CNC Scripts:", true, true},
    {"frame112", "Spindle Start/Stop CNC Scripts:", true, true},
    {"frame119", "Head Swap/Park Scripts:", true, true},
};

// A name form of a tool's widgets and the tools that have it ("%d" the tool, "%i" an inner index).
struct ToolForm {
    std::string form;
    std::set<int> tools;
};

// The lookup test tries numbers 0 to 6, so 0 and 6 are expected to have no widgets.
const std::set<int> kAllTools = {1, 2, 3, 4, 5};

// Builds the name patterns that the lookup test expands. A pattern in the list claims two things:
// the widget exists for the tools in its set, and it is absent for the other numbers tried.
std::vector<ToolForm> toolForms() {
    std::vector<ToolForm> forms;
    for (const char* common : {"caption_entry",
                               "active_checkbutton",
                               "tangent_checkbutton",
                               "symmetric_checkbutton",
                               "extleft_checkbutton",
                               "max_seg_revert_spinbutton",
                               "c_offset_spinbutton",
                               "radius_spinbutton",
                               "start_ovc_spinbutton",
                               "end_ovc_spinbutton",
                               "x_offset_spinbutton",
                               "y_offset_spinbutton",
                               "z_offset_spinbutton",
                               "tang_offset_spinbutton",
                               "normal_offset_spinbutton",
                               "n_outputs_spinbutton",
                               "activate_move_radius_spinbutton",
                               "ready_input_spinbutton",
                               "ready_input_state_checkbutton",
                               "enable_ready_input_checkbutton",
                               "start_output_spinbutton",
                               "enable_start_checkbutton",
                               "start_delay_spinbutton",
                               "stop_delay_spinbutton",
                               "spindle_speed_spinbutton",
                               "force_spindle_checkbutton",
                               "speed_limit_spinbutton",
                               "acc_limit_spinbutton",
                               "enable_z_checkbutton",
                               "limit_z_entry_speed_checkbutton",
                               "up_z_spinbutton",
                               "appr_z_spinbutton",
                               "down_z_spinbutton",
                               "up_speed_spinbutton",
                               "appr_speed_spinbutton",
                               "down_speed_spinbutton",
                               "appr_delay_spinbutton",
                               "force_ab_checkbutton",
                               "force_a_spinbutton",
                               "force_b_spinbutton",
                               "join_paths_checkbutton",
                               "ed_scripts_checkbutton",
                               "sp_scripts_checkbutton"}) {
        forms.push_back({std::string("tool%d_") + common, kAllTools});
    }
    // These hold two placeholders, the tool and an inner index. For tool 2 and index 0 the first
    // becomes "tool2_activate0_output_spinbutton".
    for (const char* indexed :
         {"activate%i_output_spinbutton", "activate%i_delay_spinbutton", "deactivate%i_delay_spinbutton"}) {
        forms.push_back({std::string("tool%d_") + indexed, kAllTools});
    }
    // Written out in full, as the number isn't at the front here and the forms after it belong to
    // some tools only.
    forms.push_back({"sp2_tool%d_checkbutton", kAllTools});
    forms.push_back({"tool%d_enable_z_pressure_checkbutton", {1}});
    forms.push_back({"tool%d_z_pressure_range_spinbutton", {1}});
    forms.push_back({"tool%d_entry_angle_spinbutton", {3}});
    forms.push_back({"tool%d_use_2nd_head_checkbutton", {4, 5}});
    forms.push_back({"tool%d_use_both_heads_checkbutton", {4, 5}});
    return forms;
}

// Replaces the first occurrence of the placeholder; the 2 is the length of "%d" and "%i", so a
// longer placeholder would leave its tail behind. A form without the placeholder comes back
// unchanged, which lets forms with and without an inner index go through the same two calls.
std::string formed(std::string form, const char* placeholder, int number) {
    const std::size_t at = form.find(placeholder);
    return at == std::string::npos ? form : form.replace(at, 2, std::to_string(number));
}

// The name must begin with "tool" as well as contain one of the parts, so
// "engrave_pos_delay_spinbutton" doesn't count although it is a delay. Likewise
// "tool1_up_speed_spinbutton" is left out, because the speed part asks for "_spindle_speed".
bool isToolDelayOrSpeed(const std::string& name) {
    for (const char* part : {"_delay_spinbutton", "_spindle_speed_spinbutton"}) {
        if (name.rfind("tool", 0) == 0 && name.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace

class SettingsLayoutToolsGui : public SettingsShownPageTest {
  protected:
    // Gathers from this page's box alone, so the sets built from it say nothing about spin buttons
    // on other pages. It reads the tree and doesn't need the page to be shown.
    std::vector<GtkWidget*> pageSpins() {
        std::vector<GtkWidget*> spins;
        for (GtkWidget* widget : testsupport::widgetAndDescendants(named("vbox3"))) {
            if (GTK_IS_SPIN_BUTTON(widget)) {
                spins.push_back(widget);
            }
        }
        return spins;
    }
    // The live adjustment, still owned by the spin button: it follows later changes and must not
    // be released by the caller.
    const GtkAdjustment* adjustment(const std::string& name) {
        return gtk_spin_button_get_adjustment(spin(name));
    }
};

TEST_F(SettingsLayoutToolsGui, FourteenFramesStandInOrderUnderThePageTitle) {
    EXPECT_EQ(testsupport::labelTextOf(named("label35")), "Tool Parameters:");
    const std::vector<GtkWidget*> frames = settings_page::framesOf(named("vbox3"));
    // Must stop the test on a mismatch: the loop reads the expected table by the same index, and
    // the row check below reads frames 1 to 5.
    ASSERT_EQ(frames.size(), std::size(kToolsFrames));
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(kToolsFrames[i].title);
        EXPECT_EQ(widgetName(frames[i]), kToolsFrames[i].name);
        EXPECT_EQ(frameTitle(frames[i]), kToolsFrames[i].title);
        GtkWidget* title = gtk_frame_get_label_widget(GTK_FRAME(frames[i]));
        EXPECT_EQ(gtk_label_get_use_markup(GTK_LABEL(title)), kToolsFrames[i].markup);
        EXPECT_EQ(testsupport::boxPackingOf(frames[i]).expand, kToolsFrames[i].expand);
        EXPECT_EQ(gtk_container_get_border_width(GTK_CONTAINER(frames[i])), 1u);
    }
    // Each tool's table has exactly the rows it uses: the 18 they share and the tool's own.
    const guint toolRows[] = {21, 18, 19, 19, 19};
    // Tool numbers start at 1 and the row counts at 0, hence the minus one. Tool 1 has 21 rows,
    // the shared 18 and three of its own; tool 2 has the 18 alone.
    for (int tool = 1; tool <= 5; ++tool) {
        // The start output field sits directly in its tool's table, so its parent is that table.
        GtkWidget* table = named("tool" + std::to_string(tool) + "_start_output_spinbutton")->parent;
        EXPECT_EQ(GTK_TABLE(table)->nrows, toolRows[tool - 1]) << tool;
        // The nearest frame above the table must be the one at the tool's own number, as index 0
        // is the head control.
        EXPECT_EQ(gtk_widget_get_ancestor(table, GTK_TYPE_FRAME), frames[tool]) << tool;
    }
}

TEST_F(SettingsLayoutToolsGui, EachToolNameTheLogicFormsIsThereForItsToolsOnly) {
    testsupport::WarningCatcher warnings;  // the names not there are looked up too
    for (const ToolForm& form : toolForms()) {
        // Both loops run one past the valid range, and the tools also start one below it, so that
        // a widget too many is found as surely as a missing one.
        for (int tool = 0; tool <= 6; ++tool) {
            for (int index = 0; index <= 3; ++index) {
                const bool indexed = form.form.find("%i") != std::string::npos;
                // A form without an inner index gives the same name for each index, so one pass is
                // enough.
                if (!indexed && index > 0) {
                    break;
                }
                const std::string name = formed(formed(form.form, "%d", tool), "%i", index);
                // For "tool%d_activate%i_output_spinbutton" and tool 2, indices 0 to 2 must exist
                // and 3 must not. For tool 6 the set lookup gives 0, so none may exist. Forms
                // without an index get here with index 0 and depend on the tool alone.
                const bool expected = form.tools.count(tool) && index < 3;
                EXPECT_EQ(named(name) != nullptr, expected) << name;
            }
        }
    }
    // The head has the first of the two script check buttons but not the second, unlike the tools,
    // which have both.
    EXPECT_NE(named("head_ed_scripts_checkbutton"), nullptr);
    EXPECT_EQ(named("head_sp_scripts_checkbutton"), nullptr);
    // The unit labels of the tool frames, named in the order they were drawn.
    const char* units[][3] = {{"units13_label", "units14_label", "units38_label"},
                              {"units15_label", "units16_label", "units34_label"},
                              {"units17_label", "units18_label", "units35_label"},
                              {"units19_label", "units20_label", "units36_label"},
                              {"units21_label", "units22_label", "units37_label"}};
    for (int tool = 1; tool <= 5; ++tool) {
        const std::string toolName = "tool" + std::to_string(tool);
        // In the same order as the three labels of each row above: for tool 1, units13 belongs to
        // the radius, units14 to the x offset and units38 to the upper z.
        const char* besides[] = {"_radius_spinbutton", "_x_offset_spinbutton", "_up_z_spinbutton"};
        for (int row = 0; row < 3; ++row) {
            SCOPED_TRACE(units[tool - 1][row]);
            GtkWidget* label = named(units[tool - 1][row]);
            // Ends the test before the label's parent is read through the pointer.
            ASSERT_TRUE(label);
            EXPECT_EQ(testsupport::labelTextOf(label), "units");
            GtkWidget* field = named(toolName + besides[row]);
            EXPECT_EQ(label->parent, field->parent->parent);  // beside the field's box in the same table
            EXPECT_EQ(testsupport::tableCellOf(label).top, testsupport::tableCellOf(field->parent).top);
        }
    }
    EXPECT_EQ(testsupport::labelTextOf(named("units50_label")), "units");
}

TEST_F(SettingsLayoutToolsGui, OnlyTheHeadOutputWrapsAndOnlyTheDelaysSpeedsAndTwoLimitsTakeText) {
    // Both sets are gathered over the whole page and compared as a whole, so a spin button added
    // later with wrapping on, or with numeric mode off, fails here until it is listed.
    std::set<std::string> wrapping, takingText;
    for (GtkWidget* widget : pageSpins()) {
        if (gtk_spin_button_get_wrap(GTK_SPIN_BUTTON(widget))) {
            wrapping.insert(widgetName(widget));
        }
        if (!gtk_spin_button_get_numeric(GTK_SPIN_BUTTON(widget))) {
            takingText.insert(widgetName(widget));
        }
        EXPECT_EQ(GTK_SPIN_BUTTON(widget)->climb_rate, 1) << widgetName(widget);
        EXPECT_EQ(gtk_spin_button_get_adjustment(GTK_SPIN_BUTTON(widget))->page_size, 0)
            << widgetName(widget);
    }
    EXPECT_EQ(wrapping, std::set<std::string>{"head_output_spinbutton"});
    // The three that the name rule doesn't cover; the tools' delays and spindle speeds are added
    // from the live tree.
    std::set<std::string> expected = {"tool4_acc_limit_spinbutton", "tool5_acc_limit_spinbutton",
                                      "tool_loaded_input_spinbutton"};
    for (GtkWidget* widget : pageSpins()) {
        if (isToolDelayOrSpeed(widgetName(widget))) {
            expected.insert(widgetName(widget));
        }
    }
    // Needed because the expected names come from the page itself: a delay field that vanished
    // would be missing from both sets and the comparison would still pass. The count of 53 catches
    // that.
    EXPECT_EQ(expected.size(), 3u + 5 * 10);  // six activation delays, two spindle delays, approach, speed
    EXPECT_EQ(takingText, expected);

    showPage(2);
    // Wrapping at both ends: one step up from 1023 gives 0, and one step down from 0 gives 1023.
    expectKeySteps(
        {{"head_output_spinbutton", 1023, GDK_Up, 0}, {"head_output_spinbutton", 0, GDK_Down, 1023}});
}

TEST_F(SettingsLayoutToolsGui, LimitsStepsAndStartValuesThatDepartFromTheRest) {
    // Compared as text, which checks the number of decimals along with the value: "1.500" shows
    // three and "100.00000" five.
    const struct {
        const char* name;
        const char* shown;
    } asBuilt[] = {
        {"engrave_pos_delay_spinbutton", "1.500"},  {"engrave_extension_spinbutton", "100.00000"},
        {"tool2_x_offset_spinbutton", "-3.0000"},   {"tool2_radius_spinbutton", "0.2000"},
        {"tool2_activate0_output_spinbutton", "0"}, {"tool1_activate0_output_spinbutton", "1"},
        {"tool3_x_offset_spinbutton", "0.0000"},    {"tool5_radius_spinbutton", "0.0000"},
    };
    // Has to run before the key steps, which overwrite some of these fields, the engraving delay
    // among them.
    for (const auto& built : asBuilt) {
        EXPECT_STREQ(textOf(built.name), built.shown) << built.name;
    }

    showPage(2);
    // Starting on a limit and pressing outward pins it from both sides: if the real limit lay
    // further out, the key would move the value, and if it lay further in, the start value itself
    // would be pulled back. The delays differ by index: those with index 1 go down to -100, while
    // the activation with index 0 and the deactivation with index 2 stop at 0. For tool 1 the
    // deactivation with index 1 reaches 600000, its neighbours 60000.
    expectKeySteps({
        {"tool3_start_ovc_spinbutton", 0, GDK_Up, 0.1},
        {"tool1_activate1_delay_spinbutton", -100, GDK_Down, -100},
        {"tool2_deactivate1_delay_spinbutton", -99, GDK_Page_Down, -100},
        {"tool2_activate0_delay_spinbutton", 0, GDK_Down, 0},
        {"tool5_deactivate2_delay_spinbutton", 0, GDK_Down, 0},
        {"tool1_deactivate0_delay_spinbutton", 60000, GDK_Up, 60000},
        {"tool1_deactivate1_delay_spinbutton", 600000, GDK_Up, 600000},
        {"tool1_deactivate2_delay_spinbutton", 60000, GDK_Up, 60000},
        {"tool5_activate2_delay_spinbutton", 600000, GDK_Up, 600000},
        {"tool4_acc_limit_spinbutton", 60000, GDK_Up, 60000},
        {"tool3_acc_limit_spinbutton", 1000, GDK_Up, 1000},
        {"intensity_max_range_spinbutton", 1, GDK_Down, 1},
        {"sp2_intensity_max_range_spinbutton", 1, GDK_Down, 1},
        {"intensity_max_range2_spinbutton", 1, GDK_Down, 1},
        {"max_intensity_spinbutton", 0, GDK_Down, 0},
        {"engrave_pos_delay_spinbutton", -49.9, GDK_Down, -50},
    });
    // The step is 0.10000000149, not exactly 0.1, and is compared exactly; the field shows the
    // result rounded to its four decimals.
    EXPECT_STREQ(textOf("tool3_start_ovc_spinbutton"), "0.1000");
    EXPECT_EQ(adjustment("tool3_start_ovc_spinbutton")->step_increment, 0.10000000149);
    // The two acceleration limits differ in precision as well as in range: one decimal up to 60000
    // for tool 4, three decimals up to 1000 for tool 3.
    EXPECT_EQ(gtk_spin_button_get_digits(spin("tool4_acc_limit_spinbutton")), 1u);
    EXPECT_EQ(gtk_spin_button_get_digits(spin("tool3_acc_limit_spinbutton")), 3u);
}

TEST_F(SettingsLayoutToolsGui, EachLabelComboOffersTheFiveLabelsAndKeepsOtherText) {
    showPage(2);
    // The items are compared as a list, so their order counts too.
    const std::vector<std::string> labels = {"Spindle Speed", "Laser Power", "Torch Current", "Intensity",
                                             "Abrasive"};
    const struct {
        const char* combo;
        const char* entry;
    } combos[] = {{"intensity_label_combo", "intensity_label_entry"},
                  {"sp2_intensity_label_combo", "sp2_intensity_label_entry"},
                  {"intensity_label2_combo", "intensity_label2_entry"}};
    for (const auto& c : combos) {
        SCOPED_TRACE(c.combo);
        EXPECT_EQ(testsupport::comboItemsOf(named(c.combo)), labels);
        // The entry found by name must be the combo's own, or the typing below would test some
        // other field.
        EXPECT_EQ(named(c.entry), GTK_COMBO(named(c.combo))->entry);
        // Emptied first, so that the text compared afterwards is what was typed and nothing else.
        // "Plasma" is not among the five labels, which shows that the field isn't bound to its
        // list.
        gtk_entry_set_text(GTK_ENTRY(named(c.entry)), "");
        focusAtEnd(c.entry);
        type("Plasma");
        EXPECT_STREQ(textOf(c.entry), "Plasma");
    }
}

TEST_F(SettingsLayoutToolsGui, TheRotationAndLaserJoinChoicesAreTwoGroups) {
    EXPECT_TRUE(isActive(named("spindle_cw_radiobutton")));
    EXPECT_TRUE(isActive(named("laser_join_nearby_radiobutton")));
    // Clicking one rotation button must release the other and leave the laser choice alone. If all
    // four shared one group, this click would also clear the nearby choice. The click is emitted
    // on the button directly, so the page needn't be shown.
    gtk_button_clicked(GTK_BUTTON(named("spindle_ccw_radiobutton")));
    EXPECT_TRUE(isActive(named("spindle_ccw_radiobutton")));
    EXPECT_FALSE(isActive(named("spindle_cw_radiobutton")));
    EXPECT_TRUE(isActive(named("laser_join_nearby_radiobutton")));
    EXPECT_FALSE(isActive(named("laser_join_distant_radiobutton")));
    // Neither the click nor the state changes it caused may have reached the recorder.
    EXPECT_TRUE(recorder_.calls().empty());
}

TEST_F(SettingsLayoutToolsGui, EntriesRefuseACharacterBeyondTheirLimitAndSpinButtonsRefuseLetters) {
    showPage(2);
    const struct {
        const char* name;
        int limit;
    } entries[] = {
        {"on_pause_disable_outputs_entry", 40}, {"tool_enable_script_entry", 40},
        {"tool_disable_script_entry", 40},      {"spindle_script_entry", 40},
        {"head_swap_park_script_entry", 40},    {"tool1_caption_entry", 255},
        {"tool5_caption_entry", 255},
    };
    for (const auto& e : entries) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(gtk_entry_get_max_length(GTK_ENTRY(named(e.name))), e.limit);
        // The character shown in place of text when an entry hides its contents; 0x2022 is the
        // Unicode bullet.
        EXPECT_EQ(gtk_entry_get_invisible_char(GTK_ENTRY(named(e.name))), gunichar(0x2022));
        // Filled to exactly the limit, 40 or 255 characters, so that a single further key is the
        // first one too many. Comparing the whole text also shows that the key replaced nothing.
        const std::string full(e.limit, 'x');
        gtk_entry_set_text(GTK_ENTRY(named(e.name)), full.c_str());
        focusAtEnd(e.name);
        type("y");
        EXPECT_EQ(textOf(e.name), full);
    }
    for (const char* numeric :
         {"tool2_radius_spinbutton", "head_output_spinbutton", "min_intensity2_spinbutton",
          "tool1_z_pressure_range_spinbutton", "tool3_entry_angle_spinbutton"}) {
        expectLettersRefused(numeric);
    }
    // The counterpart of the refusals above: this field is among those with numeric mode off, so
    // the letters stay after its starting "1". They aren't committed with Return, so the check
    // concerns the text and not the value.
    focusAtEnd("tool_loaded_input_spinbutton");
    type("ab");
    EXPECT_STREQ(textOf("tool_loaded_input_spinbutton"), "1ab");
}

TEST_F(SettingsLayoutToolsGui, ThePageIsSavedAsScreenshotsWithItsWidgetsInTheDialogsDump) {
    // At least two, because this page's content is taller than one screen of the dialog; a single
    // picture would mean that its lower part was not saved.
    EXPECT_GE(savePageScreens(2, "settings_dialog_tools"), 2);
    // The whole dialog's dump beside them comes from the frame's test; this page is in it.
    EXPECT_NE(testsupport::dumpDialog(dialog_).find("\nunits50_label\t"), std::string::npos);
}
