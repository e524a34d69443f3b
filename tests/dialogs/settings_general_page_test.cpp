// Page 0 of the settings dialog, "General Setup", read back from the live tree under Xvfb: its frames,
// the radio groups as built, the spin buttons' limits and how arrows, typing and bounds treat them,
// the length-unit field, the machine name, and the numbered names the settings logic forms.
#include <gtest/gtest.h>

#include "tests/dialogs/settings_dialog_fixture.h"
#include "tests/support/dialogs/widget_readers.h"
#include "tests/support/gui/warning_catcher.h"

#include <set>
#include <string>
#include <vector>

using testsupport::childNames;
using testsupport::isActive;
using testsupport::labelTextOf;
using testsupport::widgetName;

namespace {

// In packing order. The page title stands before the frames, so row n describes child n + 1 of
// vbox10. The spaces at the end of some titles belong to the text and are compared too.
const struct {
    const char* title;
    guint border;
    bool markup;
} kGeneralFrames[] = {
    {"Machine Name:", 3, true},        {"Administrative Tasks:", 0, false}, {"Working Mode: ", 1, false},
    {"User Interface: ", 1, false},    {"Server settings:", 0, false},      {"Import Settings:", 0, false},
    {"CNC Gcode settings:", 0, false}, {"PLC Program Settings:", 0, false},
};

// The rows are filled by position, so the order of the members must not change without the tables:
// first the adjustment's numbers, then the spin button's digits, wrap and snap settings.
struct Spin {
    std::string name;
    double value, lower, upper, step, page;
    guint digits;
    bool wrap, snap;
};

// Every spin button of the page, the numbered ones member by member.
std::vector<Spin> pageSpins() {
    // The page increment is the amount Page Up and Page Down move by, as the 10 for
    // plt_resolution_spinbutton. Wrap makes an arrow key go round at a bound, and snap rounds a
    // typed value to a multiple of the step above the lower bound.
    std::vector<Spin> spins = {
        {"pool_timeout_spinbutton", 2, 1, 60, 1, 1, 0, true, true},
        {"plt_resolution_spinbutton", 1000, 10, 10000, 1, 10, 0, false, false},
        {"default_coordsys_spinbutton", 53, 53, 59, 1, 1, 0, true, true},
        {"auto_z_clearance_spinbutton", 1, 0, 10000, 0.1, 1, 5, false, true},
    };
    // The starts count up to the limit of 5 and begin again: pen 5 starts at 5, pen 6 at 1 and pen
    // 8 at 3.
    const double penStarts[] = {1, 2, 3, 4, 5, 1, 2, 3};
    // The loop counts from 1 because the widget names do, hence pen - 1 for the array.
    for (int pen = 1; pen <= 8; ++pen) {
        spins.push_back({"hpgl_pen" + std::to_string(pen) + "_spinbutton", penStarts[pen - 1], 0, 5, 1, 1, 0,
                         true, false});
    }
    // Tool 1 starts at 40 and tool 5 at 44. 39.0 makes the sum a double; an int variable inside
    // the braces would be a narrowing conversion, which does not compile.
    for (int tool = 1; tool <= 5; ++tool) {
        spins.push_back(
            {"mcode" + std::to_string(tool) + "_spinbutton", 39.0 + tool, 0, 100, 1, 10, 0, false, false});
    }
    return spins;
}

// The text of the label whose mnemonic goes to the widget; "" for none.
std::string mnemonicLabelOf(GtkWidget* widget) {
    // The link is read from the labels' side, so the named labels of the whole window are searched
    // and the first one pointing at the widget wins.
    GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
    for (GtkWidget* label : testsupport::namedWidgets(toplevel)) {
        if (GTK_IS_LABEL(label) && gtk_label_get_mnemonic_widget(GTK_LABEL(label)) == widget) {
            return labelTextOf(label);
        }
    }
    return "";
}

}  // namespace

class SettingsLayoutGeneralGui : public SettingsDialogTest {
  protected:
    // An unknown name gives null, which passes through the cast unchanged, so a caller can test
    // the result.
    GtkSpinButton* spin(const std::string& name) { return GTK_SPIN_BUTTON(named(name)); }
    // Focuses the field and puts the cursor after its text.
    void focusAtEnd(const char* name) {
        // The order matters: an entry that takes the focus may select its whole text, and typing
        // would then replace it. Setting the position afterwards drops the selection; -1 means the
        // end.
        gtk_widget_grab_focus(named(name));
        gtk_editable_set_position(GTK_EDITABLE(named(name)), -1);
    }
};

TEST_F(SettingsLayoutGeneralGui, EightFramesStandUnderThePageTitle) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(named("vbox10")));
    // One title and eight frames make nine children. The test stops on another number because the
    // loop indexes the table with each child after the first.
    ASSERT_EQ(g_list_length(children), 1 + std::size(kGeneralFrames));
    EXPECT_EQ(labelTextOf(GTK_WIDGET(children->data)), "General Setup:");
    int index = 0;
    // Starts at the second child, so index 0 is the first frame and not the page title.
    for (GList* child = children->next; child; child = child->next, ++index) {
        GtkWidget* frame = GTK_WIDGET(child->data);
        SCOPED_TRACE(kGeneralFrames[index].title);
        ASSERT_TRUE(GTK_IS_FRAME(frame));
        GtkWidget* title = gtk_frame_get_label_widget(GTK_FRAME(frame));
        EXPECT_EQ(labelTextOf(title), kGeneralFrames[index].title);
        EXPECT_EQ(gtk_label_get_use_markup(GTK_LABEL(title)), kGeneralFrames[index].markup);
        // The frame's title label must itself be found under its name, and the lookup must return
        // this very label.
        EXPECT_EQ(named(widgetName(title)), title);
        EXPECT_EQ(gtk_container_get_border_width(GTK_CONTAINER(frame)), kGeneralFrames[index].border);
        EXPECT_EQ(gtk_frame_get_shadow_type(GTK_FRAME(frame)), GTK_SHADOW_ETCHED_IN);
        const testsupport::BoxPacking packing = testsupport::boxPackingOf(frame);
        EXPECT_TRUE(packing.fill);
        EXPECT_EQ(packing.expand, index == 7);  // the last takes the height left
    }
    g_list_free(children);
}

TEST_F(SettingsLayoutGeneralGui, TheLastLatheChoiceIsActiveAndOnlyBAndCAreInsensitiveWhenBuilt) {
    // A set makes the result independent of the order of the tree. The flag is the widget's own,
    // so a widget is not listed merely because its parent is insensitive.
    std::set<std::string> insensitive;
    for (GtkWidget* widget : testsupport::namedWidgets(dialog_)) {
        if (!GTK_WIDGET_SENSITIVE(widget)) {
            insensitive.insert(widgetName(widget));
        }
    }
    // lathe_c_radiobutton is insensitive here and also the active member of its group further
    // down: a radio button can be both.
    EXPECT_EQ(insensitive, (std::set<std::string>{"lathe_b_radiobutton", "lathe_c_radiobutton"}));

    // Each group in its row's box, in order, its active member as built.
    const struct {
        std::vector<std::string> members;
        const char* active;
    } groups[] = {
        {{"mode_2d_radiobutton", "mode_3d_radiobutton"}, "mode_2d_radiobutton"},
        {{"lathe_none_radiobutton", "lathe_a_radiobutton", "lathe_b_radiobutton", "lathe_c_radiobutton"},
         "lathe_c_radiobutton"},
        {{"tool_sort_none_radiobutton", "tool_sort_asc_radiobutton", "tool_sort_desc_radiobutton"},
         "tool_sort_none_radiobutton"},
        {{"mintrac_radiobutton", "full_cnc_radiobutton"}, "mintrac_radiobutton"},
        {{"cnc_toff_auto_radiobutton", "cnc_toff_g43_radiobutton"}, "cnc_toff_auto_radiobutton"},
        {{"cnc_restart_g0_radiobutton", "cnc_restart_g1_radiobutton"}, "cnc_restart_g0_radiobutton"},
    };
    for (const auto& group : groups) {
        SCOPED_TRACE(group.active);
        GtkWidget* first = named(group.members.front());
        // The whole list of children is compared, so a member out of order or a further named
        // widget in the box fails.
        EXPECT_EQ(childNames(first->parent), group.members);
        // Standing side by side does not make buttons a group. One left out of the group would
        // make the group shorter than its row.
        EXPECT_EQ(g_slist_length(gtk_radio_button_get_group(GTK_RADIO_BUTTON(first))), group.members.size());
        for (const std::string& member : group.members) {
            // Checks the others as well as the active one, so exactly one member of the row is on.
            EXPECT_EQ(isActive(named(member)), member == group.active) << member;
        }
    }
}

TEST_F(SettingsLayoutGeneralGui, SpinButtonsHaveTheirLimitsAndStartValues) {
    for (const Spin& s : pageSpins()) {
        SCOPED_TRACE(s.name);
        GtkSpinButton* field = spin(s.name);
        ASSERT_TRUE(field);
        const GtkAdjustment* a = gtk_spin_button_get_adjustment(field);
        // The six numbers are compared in one go so that a failure shows them together. The page
        // size must be 0, because GTK takes a larger one off the highest value that can be
        // reached.
        EXPECT_EQ((std::vector<double>{a->value, a->lower, a->upper, a->step_increment, a->page_increment,
                                       a->page_size}),
                  (std::vector<double>{s.value, s.lower, s.upper, s.step, s.page, 0}));
        EXPECT_EQ(gtk_spin_button_get_digits(field), s.digits);
        EXPECT_EQ(gtk_spin_button_get_wrap(field), s.wrap);
        EXPECT_EQ(gtk_spin_button_get_snap_to_ticks(field), s.snap);
        EXPECT_TRUE(gtk_spin_button_get_numeric(field));
        // Read from the struct of the widget, and the same for all the spin buttons of the page.
        EXPECT_EQ(field->climb_rate, 1);
    }
}

TEST_F(SettingsLayoutGeneralGui, ArrowKeysWrapOrStopAtTheBounds) {
    show();
    const struct {
        const char* name;
        // The value set before the key and the one expected after it. At 60 with a limit of 60, Up
        // wraps pool_timeout_spinbutton to 1; mcode3_spinbutton does not wrap and stays at 100.
        // Page Up adds the page increment, so 500 becomes 510.
        double from;
        guint key;
        double to;
    } cases[] = {
        {"pool_timeout_spinbutton", 60, GDK_Up, 1},
        {"pool_timeout_spinbutton", 1, GDK_Down, 60},
        {"hpgl_pen5_spinbutton", 5, GDK_Up, 0},
        {"hpgl_pen2_spinbutton", 0, GDK_Down, 5},
        {"default_coordsys_spinbutton", 59, GDK_Up, 53},
        {"default_coordsys_spinbutton", 53, GDK_Down, 59},
        {"mcode3_spinbutton", 100, GDK_Up, 100},
        {"mcode3_spinbutton", 0, GDK_Down, 0},
        {"plt_resolution_spinbutton", 10000, GDK_Up, 10000},
        {"plt_resolution_spinbutton", 10, GDK_Down, 10},
        {"auto_z_clearance_spinbutton", 1, GDK_Up, 1.1},
        {"plt_resolution_spinbutton", 500, GDK_Page_Up, 510},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gtk_spin_button_set_value(spin(c.name), c.from);
        // The key is sent to the dialog, which passes it to the widget that has the focus, so the
        // field has to take the focus first.
        gtk_widget_grab_focus(named(c.name));
        ASSERT_TRUE(testsupport::sendKey(dialog_, c.key));
        // A tolerance is needed because 0.1 has no exact binary form, so 1 + 0.1 need not equal
        // the literal 1.1.
        EXPECT_NEAR(gtk_spin_button_get_value(spin(c.name)), c.to, 1e-9);
    }
}

TEST_F(SettingsLayoutGeneralGui, TheRapidsClearanceShowsFiveDecimalsAndSnapsATypedValue) {
    show();
    GtkSpinButton* clearance = spin("auto_z_clearance_spinbutton");
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(clearance)), "1.00000");
    // Clears the "1.00000" so that the typed digits are the whole text and not an addition to it.
    gtk_editable_delete_text(GTK_EDITABLE(clearance), 0, -1);
    focusAtEnd("auto_z_clearance_spinbutton");
    type("0.37");
    // While typing, only the text changes. Return makes the spin button read its text, snap the
    // value and write it back.
    ASSERT_TRUE(testsupport::sendKey(dialog_, GDK_Return));
    // The ticks lie 0.1 apart from 0 on: 0.37 is 3.7 steps, the nearest tick is the fourth, so the
    // value becomes 0.4.
    EXPECT_NEAR(gtk_spin_button_get_value(clearance), 0.4, 1e-9);
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(clearance)), "0.40000");
}

TEST_F(SettingsLayoutGeneralGui, TypedLettersAreRefusedAndATypedValueBeyondABoundIsClamped) {
    show();
    focusAtEnd("plt_resolution_spinbutton");
    // A numeric spin button drops letters as they are inserted, so the text is unchanged even
    // before Return.
    type("ab");
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(named("plt_resolution_spinbutton"))), "1000");

    const struct {
        const char* name;
        const char* typed;
        // A typed value stops at the nearest bound even where the arrow keys wrap: 9 in
        // hpgl_pen3_spinbutton gives its upper limit 5, and 0 in pool_timeout_spinbutton gives its
        // lower limit 1.
        double committed;
    } cases[] = {
        {"plt_resolution_spinbutton", "99999", 10000},
        {"pool_timeout_spinbutton", "0", 1},
        {"hpgl_pen3_spinbutton", "9", 5},
        {"mcode1_spinbutton", "-7", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied first, otherwise "9" would be added to the value already shown.
        gtk_editable_delete_text(GTK_EDITABLE(named(c.name)), 0, -1);
        focusAtEnd(c.name);
        type(c.typed);
        ASSERT_TRUE(testsupport::sendKey(dialog_, GDK_Return));
        EXPECT_EQ(gtk_spin_button_get_value(spin(c.name)), c.committed);
    }
}

TEST_F(SettingsLayoutGeneralGui, AltLFocusesTheLengthUnitEntryWhichRefusesTyping) {
    show();
    GtkWidget* entry = named("units_combo_entry");
    // The named entry must be the one inside the combo, so that a text written through either is
    // the same text.
    EXPECT_EQ(entry, GTK_COMBO(named("units_combo"))->entry);
    // As built, the list holds a single empty item.
    EXPECT_EQ(testsupport::comboItemsOf(named("units_combo")), std::vector<std::string>{""});
    EXPECT_TRUE(altKey(GDK_l));
    EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(dialog_)), entry);
    // The entry has the focus at this point, so the keys do reach it and the empty text shows that
    // it refuses them.
    type("mm");
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), "");
    EXPECT_EQ(mnemonicLabelOf(entry), "_Length Units:");
    EXPECT_EQ(mnemonicLabelOf(named("server_url_entry")), "_Server URL:");
}

TEST_F(SettingsLayoutGeneralGui, TheMachineNameShowsItsTextAndTakesAnyLength) {
    GtkEntry* name = GTK_ENTRY(named("machine_name_entry"));
    EXPECT_TRUE(gtk_entry_get_visibility(name));
    // This character would replace the text if visibility were off; with visibility on it has no
    // effect on what is shown.
    EXPECT_EQ(gtk_entry_get_invisible_char(name), gunichar(0x2022));
    // Zero means no limit, which the long name further down puts to the test.
    EXPECT_EQ(gtk_entry_get_max_length(name), 0);
    EXPECT_EQ(testsupport::tooltipOf(GTK_WIDGET(name)), "Machine name / title");
    std::string longName;
    for (int i = 0; i < 300; ++i) {
        longName += "M\xc3\xa4";  // 600 characters, half of them two bytes long
    }
    gtk_entry_set_text(name, longName.c_str());
    EXPECT_EQ(gtk_entry_get_text(name), longName);
    // Each round adds two characters in three bytes, so the text is 900 bytes long. Counting
    // characters and comparing the whole string show that nothing was cut, neither at a number of
    // bytes nor of characters.
    EXPECT_EQ(g_utf8_strlen(gtk_entry_get_text(name), -1), 600);
}

TEST_F(SettingsLayoutGeneralGui, TheToolNamesTheLogicFormsAreThereForToolsOneToFiveOnly) {
    // Must exist before the lookups, because names that are not found raise warnings and these are
    // compared at the end of the loop.
    testsupport::WarningCatcher warnings;
    std::vector<std::string> missing;
    // Runs one past each end of the range, so that tools 0 and 6 show where the names stop.
    for (int tool = 0; tool <= 6; ++tool) {
        for (const std::string& name : {"mcode" + std::to_string(tool) + "_spinbutton",
                                        "tool" + std::to_string(tool) + "_azc_checkbutton"}) {
            GtkWidget* widget = named(name);
            EXPECT_EQ(widget != nullptr, tool >= 1 && tool <= 5) << name;
            if (!widget) {
                missing.push_back("Widget not found: " + name);
            }
        }
    }
    // Four messages are expected, in the order of the lookups: the two names of tool 0, then the
    // two of tool 6. Any further warning would fail the comparison.
    EXPECT_EQ(warnings.messages(), missing);
    for (int tool = 1; tool <= 5; ++tool) {
        GtkWidget* check = named("tool" + std::to_string(tool) + "_azc_checkbutton");
        EXPECT_EQ(testsupport::captionOf(check), "Tool " + std::to_string(tool));
        EXPECT_EQ(testsupport::indexInParent(check), tool - 1);
        // The spin buttons take every second place in their box: tool 1 is at 1, tool 2 at 3 and
        // tool 5 at 9. The check buttons stand without gaps, from 0 to 4.
        EXPECT_EQ(testsupport::indexInParent(named("mcode" + std::to_string(tool) + "_spinbutton")),
                  2 * tool - 1);
    }
    EXPECT_TRUE(gtk_box_get_homogeneous(GTK_BOX(named("tool1_azc_checkbutton")->parent)));
}

TEST_F(SettingsLayoutGeneralGui, CellsOutsideTheRowPatternSpanWhatTheyShould) {
    // An int rather than the enum, since the combination of two flags is compared as a number.
    constexpr int kEF = GTK_EXPAND | GTK_FILL;
    const struct {
        const char* name;
        bool itsBox;  // the cell holds the widget's box
        // Table edges, not counts: right and bottom are the first column and row no longer
        // covered. Left 1 and right 3 means that the widget covers columns 1 and 2.
        guint left, right, top, bottom;
        int xOptions, yOptions;
    } cells[] = {
        {"server_url_entry", false, 1, 3, 0, 1, kEF, 0},
        {"pool_checkbutton", true, 1, 3, 1, 2, GTK_FILL, GTK_FILL},
        {"pool_timeout_spinbutton", false, 1, 2, 2, 3, kEF, 0},
        {"log_jobs_to_file_checkbutton", false, 1, 2, 3, 4, GTK_FILL, 0},
        {"units_combo", false, 1, 2, 0, 1, kEF, 0},
        {"dxf2xml_entry", false, 1, 3, 1, 2, kEF, 0},
        {"hpgl_pen1_spinbutton", true, 1, 2, 3, 4, GTK_FILL, GTK_FILL},
        {"auto_z_control_checkbutton", true, 1, 2, 8, 9, GTK_FILL, GTK_FILL},
        {"tool1_azc_checkbutton", true, 1, 2, 9, 10, kEF, GTK_FILL},
        {"admin_pass_button", true, 1, 2, 0, 1, kEF, GTK_FILL},
        {"save_profile_button", true, 1, 2, 1, 2, GTK_FILL, GTK_FILL},
        {"reload_fullcnc_checkbutton", false, 1, 2, 5, 6, GTK_FILL, 0},
        {"mcode1_spinbutton", true, 1, 2, 1, 2, GTK_FILL, GTK_FILL},
    };
    for (const auto& c : cells) {
        SCOPED_TRACE(c.name);
        GtkWidget* widget = named(c.name);
        // A table keeps the cell data for its direct children, so for a widget packed in a box the
        // box has to be asked.
        const testsupport::TableCell cell = testsupport::tableCellOf(c.itsBox ? widget->parent : widget);
        EXPECT_EQ((std::vector<guint>{cell.left, cell.right, cell.top, cell.bottom}),
                  (std::vector<guint>{c.left, c.right, c.top, c.bottom}));
        EXPECT_EQ(int(cell.xOptions), c.xOptions);
        EXPECT_EQ(int(cell.yOptions), c.yOptions);
    }
}
