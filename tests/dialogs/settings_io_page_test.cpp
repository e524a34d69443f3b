// Page 5 of the settings dialog, "Input / Output", read back from the live tree under Xvfb: its thirteen
// frames, the logic inputs, the mnemonic links, how arrows, typing and bounds treat its spin buttons, the
// names the settings logic forms, the radio pairs, and screenshots of the whole page with its dump.
#include <gtest/gtest.h>

#include "tests/dialogs/settings_shown_page.h"
#include "tests/support/dialogs/widget_readers.h"

#include <algorithm>
#include <string>
#include <vector>

using settings_page::cellAt;
using settings_page::isActive;
using testsupport::labelTextOf;
using testsupport::widgetName;

namespace {

// Notebook pages count from 0, so this is the sixth tab. The first test checks the number against
// the position of vbox28.
constexpr int kIoPage = 5;
constexpr int kEF = GTK_EXPAND | GTK_FILL;

// The order is that of the frames in vbox28, and the first test also relies on two positions: row
// 3 is the outputs frame and row 8 the radius frame. Inserting a row before either means changing
// those indexes too. Titles are compared character for character with the dialog's.
const struct {
    const char* title;
    guint border;
    bool markup;
    bool fill;
    guint padding;
} kIoFrames[] = {
    {"Inputs:", 2, false, true, 0},
    {"Logic Function Inputs:", 0, false, true, 0},
    {"Auto Disable Drives:", 1, true, true, 0},
    {"Outputs:", 2, false, true, 0},
    {"Work Areas:", 2, false, true, 0},
    {"Spindle Current Advance Control:", 0, false, true, 2},
    {"Spindle2 Current Reading:", 0, false, true, 0},
    {"Tool Lenght Measuring:", 2, false, true, 3},
    {"Tool Radius Measuring:", 2, false, true, 0},
    {"Material Thickness Measuring:", 2, false, true, 0},
    {"Jog: Automatic material detection (Auto G54 Z Origin)", 2, true, false, 0},
    {"Tool Measuring Setup Script:", 2, true, true, 0},
    {"Vacuum Areas:", 2, false, true, 0},
};

// These fifteen endings are shared by the three measuring frames. Each is appended to a frame's
// prefix to form a full widget name, for example toolmeasuring followed by _speed_spinbutton, so
// renaming one field in one frame breaks the set.
const char* const kMeasuringSuffixes[] = {
    "_start_x_spinbutton",
    "_start_y_spinbutton",
    "_start_z_spinbutton",
    "_start_a_spinbutton",
    "_start_b_spinbutton",
    "_start_c_spinbutton",
    "_speed_spinbutton",
    "_enable_output_spinbutton",
    "_enable_output_active_checkbutton",
    "_ready_delay_spinbutton",
    "_ready_input_spinbutton",
    "_ready_input_active_checkbutton",
    "_approach_input_spinbutton",
    "_approach_input_active_checkbutton",
    "_finetune_input_spinbutton",
};

// Returns the direct children only, in the container's own order. The list is freed but the
// widgets stay owned by the container, so the pointers are good only while the dialog lives.
std::vector<GtkWidget*> childrenOf(GtkWidget* container) {
    std::vector<GtkWidget*> children;
    GList* list = gtk_container_get_children(GTK_CONTAINER(container));
    for (GList* child = list; child; child = child->next) {
        children.push_back(GTK_WIDGET(child->data));
    }
    g_list_free(list);
    return children;
}

}  // namespace

class SettingsLayoutIoGui : public SettingsShownPageTest {
  protected:
    // How many registered widgets' names begin with prefix.
    int namesBeginningWith(const std::string& prefix) {
        const std::vector<GtkWidget*> all = testsupport::namedWidgets(dialog_);
        return int(std::count_if(all.begin(), all.end(), [&](GtkWidget* widget) {
            // Searching backwards from position 0 can match only at the very start of the name, so
            // a prefix found further inside a name does not count.
            return widgetName(widget).rfind(prefix, 0) == 0;
        }));
    }
};

TEST_F(SettingsLayoutIoGui, ThirteenFramesStandInOrderWithTheirTitles) {
    const std::vector<GtkWidget*> frames = childrenOf(named("vbox28"));
    // The count is asserted first because the loop reads the table at the frame's index.
    ASSERT_EQ(frames.size(), std::size(kIoFrames));  // no page title
    for (int index = 0; index < int(frames.size()); ++index) {
        const auto& expected = kIoFrames[index];
        GtkWidget* frame = frames[index];
        SCOPED_TRACE(expected.title);
        ASSERT_TRUE(GTK_IS_FRAME(frame));
        GtkWidget* title = gtk_frame_get_label_widget(GTK_FRAME(frame));
        ASSERT_TRUE(GTK_IS_LABEL(title));
        EXPECT_EQ(labelTextOf(title), expected.title);
        EXPECT_EQ(gtk_label_get_use_markup(GTK_LABEL(title)), expected.markup);
        // Only the radius frame's title is made with a mnemonic, which has no letter to underline.
        EXPECT_EQ(gtk_label_get_use_underline(GTK_LABEL(title)), index == 8);
        // With no underlined letter in a title, GTK reports the void symbol as its mnemonic key,
        // and this holds for the radius title too.
        EXPECT_EQ(gtk_label_get_mnemonic_keyval(GTK_LABEL(title)), guint(GDK_VoidSymbol));
        // Looking up the title's own name must lead back to the same label, which fails if the
        // name is missing or leads to another widget.
        EXPECT_EQ(named(widgetName(title)), title);
        EXPECT_EQ(gtk_container_get_border_width(GTK_CONTAINER(frame)), expected.border);
        EXPECT_EQ(gtk_frame_get_shadow_type(GTK_FRAME(frame)), GTK_SHADOW_ETCHED_IN);
        const testsupport::BoxPacking packing = testsupport::boxPackingOf(frame);
        EXPECT_FALSE(packing.expand);
        EXPECT_EQ(packing.fill, expected.fill);
        EXPECT_EQ(packing.padding, expected.padding);
    }
    // Despite its name, outputs_frame is the label that serves as the frame's title, not the
    // frame. Code that looks it up gets a GtkLabel.
    GtkWidget* outputsTitle = named("outputs_frame");
    ASSERT_TRUE(outputsTitle && GTK_IS_LABEL(outputsTitle));
    EXPECT_EQ(gtk_frame_get_label_widget(GTK_FRAME(frames[3])), outputsTitle);

    GtkNotebook* notebook = GTK_NOTEBOOK(named("notebook"));
    EXPECT_EQ(gtk_notebook_get_tab_label(notebook, named("vbox28")), named("label16431"));
    EXPECT_EQ(gtk_notebook_page_num(notebook, named("vbox28")), kIoPage);
}

TEST_F(SettingsLayoutIoGui, TenLogicInputsOnlyTheFirstWithTooltipsAndAList) {
    // Ten inputs with five named widgets each: the combo, its entry, two operand spin buttons and
    // the invert check button.
    EXPECT_EQ(namesBeginningWith("logfunc"), 50);
    // The first combo's parent is the table that holds all ten rows, so the loop can find each
    // row's caption in it.
    GtkWidget* table = named("logfunc0_combo")->parent;
    for (int n = 0; n < 10; ++n) {
        const std::string prefix = "logfunc" + std::to_string(n);
        SCOPED_TRACE(prefix);
        GtkWidget* combo = named(prefix + "_combo");
        GtkWidget* entry = named(prefix + "_f_entry");
        ASSERT_TRUE(combo && entry && named(prefix + "_a_spinbutton") && named(prefix + "_b_spinbutton"));
        // The registered entry is the one built into the combo, so reading it by name and reading
        // it through the combo give the same text.
        EXPECT_EQ(entry, GTK_COMBO(combo)->entry);
        EXPECT_FALSE(gtk_editable_get_editable(GTK_EDITABLE(entry)));
        // Rows are shifted by one, as input n sits in table row n + 1: Input 500 is in row 1 and
        // Input 509 in row 10.
        EXPECT_EQ(labelTextOf(cellAt(table, 0, n + 1)), "Input " + std::to_string(500 + n) + " =");
        EXPECT_EQ(testsupport::tableCellOf(combo).top, guint(n + 1));
        GtkWidget* invert = named(prefix + "_i_checkbutton");
        EXPECT_EQ(testsupport::captionOf(invert), "");

        const bool first = n == 0;
        const std::vector<std::string> list = testsupport::comboItemsOf(combo);
        EXPECT_EQ(list, first ? std::vector<std::string>{""} : std::vector<std::string>{});
        for (const char* suffix : {"_a_spinbutton", "_b_spinbutton", "_f_entry", "_i_checkbutton"}) {
            // Both sides are booleans, so one line covers both cases: the first input must have a
            // tooltip and the other nine must have none.
            EXPECT_EQ(testsupport::tooltipOf(named(prefix + suffix)).empty(), !first) << suffix;
        }
        // Only the second input sets this flag. The cast turns the one-bit field of the combo into
        // a bool for the comparison.
        EXPECT_EQ(bool(GTK_COMBO(combo)->value_in_list), n == 1);
        EXPECT_TRUE(GTK_COMBO(combo)->ok_if_empty);
    }
    EXPECT_EQ(testsupport::tooltipOf(named("logfunc0_f_entry")), "Logic Funcition");
    EXPECT_EQ(testsupport::tooltipOf(named("logfunc0_i_checkbutton")), "Negate Result");
    EXPECT_EQ(testsupport::tooltipOf(named("logfunc0_a_spinbutton")),
              "First Logic Operand (Numbers 0-999 read inputs / Numbers 1000-2000 check output N-1000)");

    // Typing needs the page on screen. One entry with a list item and one without are tried, and
    // both must stay empty because they are not editable.
    showPage(kIoPage);
    for (const char* name : {"logfunc0_f_entry", "logfunc7_f_entry"}) {
        focusAtEnd(name);
        type("A OR B");
        EXPECT_STREQ(textOf(name), "") << name;
    }
}

TEST_F(SettingsLayoutIoGui, FourRowLabelsLinkToTheirRowsFields) {
    const struct {
        const char* text;
        const char* target;  // "" for none
        guint keyval;
    } labels[] = {
        {"_Auto Start:", "enable_autostart_checkbutton", GDK_a},
        {"_Auto Pause:", "pause_on_tool_change_checkbutton", GDK_a},
        {"Analog Threshold:", "analog_threshold_spinbutton", GDK_VoidSymbol},
        {"Home Ready Input:", "enable_homeready_checkbutton", GDK_VoidSymbol},
        {"_Start Input:", "", GDK_s},
        {"_Pause Input:", "", GDK_p},
    };
    // The labels are found by their text among all descendants of the page, and the first match is
    // taken. The text still contains the underscore that marks the mnemonic.
    const std::vector<GtkWidget*> page = testsupport::widgetAndDescendants(named("vbox28"));
    for (const auto& expected : labels) {
        SCOPED_TRACE(expected.text);
        auto label = std::find_if(page.begin(), page.end(), [&](GtkWidget* widget) {
            return GTK_IS_LABEL(widget) && labelTextOf(widget) == expected.text;
        });
        // The iterator is dereferenced on the next line, so a label that is not found has to end
        // the test here.
        ASSERT_NE(label, page.end());
        GtkLabel* found = GTK_LABEL(*label);
        // All six labels are made with underline parsing on, including the two without an
        // underscore, whose key is therefore the void symbol. Two labels share the letter a, and
        // two have a letter but no target.
        EXPECT_TRUE(gtk_label_get_use_underline(found));
        EXPECT_EQ(gtk_label_get_mnemonic_keyval(found), expected.keyval);
        EXPECT_EQ(gtk_label_get_mnemonic_widget(found), *expected.target ? named(expected.target) : nullptr);
        EXPECT_EQ(gtk_label_get_justify(found), GTK_JUSTIFY_CENTER);
    }
}

TEST_F(SettingsLayoutIoGui, SpinButtonsStepWrapStopAndTakeTheirBounds) {
    showPage(kIoPage);
    // Fields differ at their upper bound: the start input goes from 100 to 0 and the two delays
    // from 10000 to 0, while the outputs stay at 999 or 1000. The warning difference ignores the
    // arrow at 0.5, but Page Up adds 1 and gives 1.5.
    expectKeySteps({
        {"start_input_spinbutton", 100, GDK_Up, 0},
        {"start_input_spinbutton", 0, GDK_Down, 100},
        {"running_output_spinbutton", 999, GDK_Up, 999},
        {"workarea1_lock_spinbutton", 1000, GDK_Up, 1000},
        {"running_output_delay_spinbutton", 10000, GDK_Up, 0},
        {"drives_enable_output_delay_spinbutton", 10000, GDK_Up, 0},
        {"spindle_current_limit_spinbutton", 50, GDK_Up, 50.1},
        {"toolmeasuring_start_c_spinbutton", 360, GDK_Up, 360},
        {"toolmeasuring_start_b_spinbutton", -360000, GDK_Down, -360000},
        {"thickmeasuring_enable_output_spinbutton", 1000, GDK_Up, 1000},
        {"toolmeasuring_warning_diff_spinbutton", 0.5, GDK_Up, 0.5},
        {"toolmeasuring_warning_diff_spinbutton", 0.5, GDK_Page_Up, 1.5},
        {"auto_g54z_speed_spinbutton", 5, GDK_Up, 5},
        {"radius_measuring_speed_spinbutton", 5, GDK_Up, 6},
        {"thickmeasuring_speed_spinbutton", 10, GDK_Up, 10},
        {"n_vacuum_areas_spinbutton", 12, GDK_Up, 12},
        {"n_vacuum_areas_spinbutton", 0, GDK_Down, 0},
    });
    // The key step above left 50.1 in this field, so its text can be read here. This check must
    // stay after that call and before anything else changes the field.
    EXPECT_STREQ(textOf("spindle_current_limit_spinbutton"), "50.1000");
    // Values on a bound are kept and values beyond it are pulled back to it. So -100 stays in one
    // minimum field and -150 becomes -100 in the other, and 1000 becomes 999 in the jog output but
    // is accepted by the work area input.
    expectTypedValues({
        {"analog_threshold_spinbutton", "1024", 1024},
        {"auto_disable_timeout_spinbutton", "100000", 100000},
        {"jog_output_spinbutton", "1000", 999},
        {"workarea0_ready_spinbutton", "1000", 1000},
        {"spindle_current_min_value_spinbutton", "-100", -100},
        {"sp2_current_min_value_spinbutton", "-150", -100},
        {"thickmeasuring_start_c_spinbutton", "-400", -360},
        {"radius_measuring_start_a_spinbutton", "360000", 360000},
        {"toolmeasuring_finetune_input_spinbutton", "1000", 1000},
        {"auto_g54z_output_spinbutton", "-1", -1},
        {"n_vacuum_areas_spinbutton", "13", 12},
    });
}

TEST_F(SettingsLayoutIoGui, SpinButtonsStartAsBuiltWithClimbRateOneAndNoPageSize) {
    // The page is not shown and nothing is typed in this test, so the readings are those the
    // dialog was built with. A value of 10 with one decimal reads 10.0.
    EXPECT_STREQ(textOf("auto_disable_timeout_spinbutton"), "10.0");
    int spins = 0;
    for (GtkWidget* widget : testsupport::widgetAndDescendants(named("vbox28"))) {
        if (GTK_IS_SPIN_BUTTON(widget)) {
            ++spins;
            EXPECT_EQ(GTK_SPIN_BUTTON(widget)->climb_rate, 1) << widgetName(widget);
            // A page size belongs to scrolling, where it stands for the visible part; GTK expects
            // 0 for an adjustment that holds a plain number, as in a spin button.
            EXPECT_EQ(gtk_spin_button_get_adjustment(GTK_SPIN_BUTTON(widget))->page_size, 0)
                << widgetName(widget);
        }
    }
    // The total covers spin buttons at any depth of the page, so adding or removing one anywhere
    // on it changes this number. It also shows that the loop really visited them.
    EXPECT_EQ(spins, 122);
    const struct {
        const char* name;
        double value;
        guint digits;
    } starts[] = {
        {"start_input_spinbutton", 1, 0},
        {"autostart_input_spinbutton", 7, 0},
        {"homeready_input_spinbutton", 100, 0},
        {"analog_threshold_spinbutton", 512, 0},
        {"spindle_current_input_spinbutton", 128, 0},
        {"sp2_current_limit_spinbutton", 50, 4},
        {"sp2_current_scale_spinbutton", 1, 3},
        {"workarea1_maxy_spinbutton", 0, 5},
        {"toolmeasuring_start_y_spinbutton", -1, 5},
        {"radius_measuring_start_y_spinbutton", -1, 5},
        {"thickmeasuring_start_y_spinbutton", 0, 5},
        {"thickmeasuring_start_a_spinbutton", 0, 2},
        {"first_vacuum_area_output_spinbutton", 8, 0},
        {"vacuum_pump_output_spinbutton", 8, 0},
        {"area12_coord_spinbutton", 0, 4},
    };
    for (const auto& s : starts) {
        // All the starting values are whole numbers, so exact comparison is sound. The digits are
        // the decimals displayed and are checked separately, since the value alone does not reveal
        // them.
        EXPECT_EQ(gtk_spin_button_get_value(spin(s.name)), s.value) << s.name;
        EXPECT_EQ(gtk_spin_button_get_digits(spin(s.name)), s.digits) << s.name;
    }
}

TEST_F(SettingsLayoutIoGui, LettersAreRefusedByNumericFieldsAndTakenByTheOthers) {
    showPage(kIoPage);
    // Similar fields can differ, so the flag is listed by name and not derived: the limit of the
    // spindle current refuses letters, while its scale takes them.
    const struct {
        const char* name;
        bool takesLetters;
    } fields[] = {
        {"start_input_spinbutton", false},
        {"auto_disable_timeout_spinbutton", false},
        {"running_output_delay_spinbutton", false},
        {"spindle_current_limit_spinbutton", false},
        {"sp2_current_offset_spinbutton", false},
        {"toolmeasuring_start_x_spinbutton", false},
        {"auto_g54z_delay_spinbutton", false},
        {"area5_coord_spinbutton", false},
        {"running_output_spinbutton", true},
        {"drives_enable_output_spinbutton", true},
        {"workarea0_ready_spinbutton", true},
        {"workarea1_minx_spinbutton", true},
        {"spindle_current_scale_spinbutton", true},
        {"sp2_current_scale_spinbutton", true},
        {"thickmeasuring_ready_input_spinbutton", true},
        {"auto_g54z_tool_spinbutton", true},
    };
    for (const auto& field : fields) {
        SCOPED_TRACE(field.name);
        EXPECT_EQ(gtk_spin_button_get_numeric(spin(field.name)), !field.takesLetters);
        if (!field.takesLetters) {
            expectLettersRefused(field.name);
            continue;
        }
        // The text is copied before typing so that the later reading can be compared with it plus
        // the two letters.
        const std::string before = textOf(field.name);
        focusAtEnd(field.name);
        type("ab");
        // A spin button turns its text into a number only when it is updated, for instance on
        // Enter or when the focus leaves. The letters are still there because the text is read
        // before either happens.
        EXPECT_EQ(textOf(field.name), before + "ab");
    }
}

TEST_F(SettingsLayoutIoGui, TheSetupScriptEntryRefusesAnEightyFirstCharacter) {
    showPage(kIoPage);
    GtkEntry* entry = GTK_ENTRY(named("measure_setup_script_entry"));
    EXPECT_EQ(gtk_entry_get_max_length(entry), 80);
    EXPECT_EQ(gtk_entry_get_width_chars(entry), 60);
    EXPECT_TRUE(gtk_entry_get_visibility(entry));
    // The character is a bullet, used for hidden text. It is stored but not drawn, since the
    // entry's visibility is on.
    EXPECT_EQ(gtk_entry_get_invisible_char(entry), gunichar(0x2022));
    const std::string script(80, 's');
    focusAtEnd("measure_setup_script_entry");
    // 81 characters are typed. The last one differs from the rest, so the comparison would show if
    // it had been accepted in place of an earlier one.
    type(script + "x");
    EXPECT_EQ(gtk_entry_get_text(entry), script);
}

TEST_F(SettingsLayoutIoGui, EachMeasuringPrefixNamesItsWholeSuffixSet) {
    // The name counts are the fifteen shared endings plus the frame's own widgets: 8 more for the
    // tool, 6 for the radius and 10 for the thickness. A new widget under one of these prefixes
    // raises the count.
    const struct {
        const char* prefix;
        int names;  // the shared suffixes and the frame's own
        guint rows;
        guint speedRow;
        const char* startUnit;
        guint modeRows;
    } frames[] = {
        {"toolmeasuring", 23, 14, 7, "units45_label", 4},
        {"radius_measuring", 21, 13, 7, "units51_label", 4},
        {"thickmeasuring", 25, 15, 9, "units47_label", 3},
    };
    for (const auto& frame : frames) {
        SCOPED_TRACE(frame.prefix);
        for (const char* suffix : kMeasuringSuffixes) {
            EXPECT_TRUE(named(frame.prefix + std::string(suffix))) << suffix;
        }
        EXPECT_EQ(namesBeginningWith(frame.prefix), frame.names);
        GtkWidget* speed = named(frame.prefix + std::string("_speed_spinbutton"));
        GtkWidget* table = speed->parent;
        EXPECT_EQ(testsupport::tableCellOf(speed).top, frame.speedRow);
        // The fine-tuning input always sits five rows below the speed: rows 7 and 12 for the tool
        // and the radius, 9 and 14 for the thickness. Inserting a row between them in one frame
        // breaks this.
        EXPECT_EQ(
            testsupport::tableCellOf(named(frame.prefix + std::string("_finetune_input_spinbutton"))).top,
            frame.speedRow + 5);
        EXPECT_EQ(GTK_TABLE(table)->nrows, frame.rows);
        GtkWidget* unit = named(frame.startUnit);
        EXPECT_EQ(unit->parent, table);
        EXPECT_EQ(labelTextOf(unit), "units");
        for (GtkWidget* child : childrenOf(table)) {
            if (labelTextOf(child) == "Working Mode:") {
                // The bottom edge of a table cell is the row just after it, so 4 means that the
                // caption ends with row 3.
                EXPECT_EQ(testsupport::tableCellOf(child).bottom, frame.modeRows);
            }
        }
    }
}

TEST_F(SettingsLayoutIoGui, TwoWorkAreasOfEightNamesTheSecondWithoutTooltips) {
    // The underscore ends the number in the prefix. The shared workareas_autostart_checkbutton
    // fits none of these prefixes, so it is not counted, although it sits in the second area's
    // table.
    EXPECT_EQ(namesBeginningWith("workarea0_"), 8);
    EXPECT_EQ(namesBeginningWith("workarea1_"), 8);
    EXPECT_EQ(namesBeginningWith("workarea2_"), 0);
    for (int n = 0; n < 2; ++n) {
        const std::string prefix = "workarea" + std::to_string(n);
        SCOPED_TRACE(prefix);
        EXPECT_EQ(testsupport::captionOf(named(prefix + "_enable_checkbutton")),
                  "Work Area " + std::to_string(n + 1) + " Enabled");
        // Only the first area explains its ready and lock fields. The tooltip of the ready check
        // button, tested below, is present in both.
        EXPECT_EQ(testsupport::tooltipOf(named(prefix + "_ready_spinbutton")).empty(), n == 1);
        EXPECT_EQ(testsupport::tooltipOf(named(prefix + "_lock_spinbutton")).empty(), n == 1);
        EXPECT_EQ(testsupport::tooltipOf(named(prefix + "_ready_checkbutton")), "High level Enabled");
        // The first table has 3 rows and the second 4, the extra one holding the shared autostart
        // check button.
        EXPECT_EQ(GTK_TABLE(named(prefix + "_ready_spinbutton")->parent)->nrows, guint(3 + n));
    }
    EXPECT_EQ(named("workareas_autostart_checkbutton")->parent, named("workarea1_ready_spinbutton")->parent);
}

TEST_F(SettingsLayoutIoGui, VacuumPairsStartAtTheirFirstMemberAndSeparationsComeInOrder) {
    const struct {
        const char* first;
        const char* second;
        const char* caption;
    } pairs[] = {
        {"disable_all_areas_radiobutton", "enable_all_areas_radiobutton", "Disable All Areas."},
        {"vacuum_x_radiobutton", "vacuum_y_radiobutton", "Horizontal (X)"},
    };
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair.caption);
        GtkWidget* first = named(pair.first);
        GtkWidget* second = named(pair.second);
        EXPECT_EQ(testsupport::captionOf(first), pair.caption);
        EXPECT_TRUE(isActive(first));
        EXPECT_FALSE(isActive(second));
        // Members of one radio group share a single list, so equal pointers prove that the two
        // buttons belong together, and a length of 2 that nobody else does.
        EXPECT_EQ(gtk_radio_button_get_group(GTK_RADIO_BUTTON(first)),
                  gtk_radio_button_get_group(GTK_RADIO_BUTTON(second)));
        EXPECT_EQ(g_slist_length(gtk_radio_button_get_group(GTK_RADIO_BUTTON(first))), 2u);
        // The pair must be alone in its box and in this order, so a further widget packed beside
        // it fails the test.
        EXPECT_EQ(childrenOf(first->parent), (std::vector<GtkWidget*>{first, second}));
    }
    std::vector<std::string> separations;
    // All the separation fields share one box, so its children give their order directly. The
    // expected list is the twelve fields followed by the units label, thirteen names in all.
    for (GtkWidget* child : childrenOf(named("area1_coord_spinbutton")->parent)) {
        separations.push_back(widgetName(child));
    }
    std::vector<std::string> expected;
    for (int area = 1; area <= 12; ++area) {
        expected.push_back("area" + std::to_string(area) + "_coord_spinbutton");
    }
    expected.push_back("units33_label");
    EXPECT_EQ(separations, expected);
}

TEST_F(SettingsLayoutIoGui, FieldsFillTheirCellsAndOnlyMarkedOnesExpand) {
    // Edges count from 0, and the right and bottom ones lie just past the cell: 3, 4, 4, 5 is
    // column 3, row 4. A field that shares its cell with others sits in a box, and only that box
    // has a place in the table, so its row is marked to read the parent.
    const struct {
        const char* name;
        bool itsBox;  // the cell holds the widget's box
        guint left, right, top, bottom;
        int xOptions, yOptions;
    } cells[] = {
        {"enable_start_pause_inputs_checkbutton", true, 1, 5, 0, 1, GTK_FILL, kEF},
        {"start_input_spinbutton", true, 1, 5, 1, 2, GTK_FILL, GTK_FILL},
        {"enable_autostart_checkbutton", true, 1, 2, 4, 5, GTK_FILL, GTK_FILL},
        {"autostart_input_spinbutton", false, 3, 4, 4, 5, GTK_FILL, 0},
        {"autostart_input_status_checkbutton", false, 4, 5, 4, 5, GTK_FILL, 0},
        {"enable_autostart_repeat_checkbutton", true, 1, 5, 5, 6, GTK_FILL, kEF},
        {"homeready_input_spinbutton", false, 3, 4, 6, 7, kEF, 0},
        {"analog_threshold_spinbutton", false, 1, 2, 8, 9, kEF, 0},
        {"logfunc9_i_checkbutton", false, 4, 5, 10, 11, GTK_FILL, 0},
        {"auto_disable_timeout_spinbutton", false, 1, 2, 0, 1, GTK_FILL, 0},
        {"jog_output_spinbutton", false, 2, 3, 2, 3, GTK_FILL, 0},
        {"drives_enable_output_delay_spinbutton", false, 4, 5, 1, 2, GTK_FILL, 0},
        {"workarea1_enable_checkbutton", false, 1, 6, 0, 1, GTK_FILL, 0},
        {"workarea0_maxx_spinbutton", true, 1, 6, 2, 3, GTK_FILL, GTK_FILL},
        {"workareas_autostart_checkbutton", false, 1, 6, 3, 4, GTK_FILL, 0},
        {"tool3_limit_spindle_current_checkbutton", true, 1, 2, 1, 2, GTK_FILL, GTK_FILL},
        {"sp2_current_limit_spinbutton", true, 1, 2, 0, 1, GTK_FILL, GTK_FILL},
        {"sp2_current_min_value_spinbutton", false, 1, 2, 4, 5, GTK_FILL, 0},
        {"toolmeasuring_before_start_checkbutton", true, 1, 3, 1, 2, GTK_FILL, GTK_FILL},
        {"toolmeasuring_define_offset_checkbutton", false, 1, 2, 3, 4, GTK_FILL, 0},
        {"toolmeasuring_spindle_nr_spinbutton", false, 2, 3, 3, 4, GTK_FILL, 0},
        {"toolmeasuring_warning_diff_spinbutton", false, 1, 2, 13, 14, kEF, 0},
        {"radius_measuring_define_offset_checkbutton", false, 1, 3, 3, 4, GTK_FILL, 0},
        {"radius_measuring_sensor_y_spinbutton", true, 1, 2, 6, 7, GTK_FILL, GTK_FILL},
        {"thickmeasuring_start_c_spinbutton", true, 1, 2, 5, 6, GTK_FILL, 0},
        {"thickmeasuring_reload_checkbutton", false, 1, 2, 2, 3, GTK_FILL, 0},
        {"thickmeasuring_sensor_yoff_spinbutton", true, 1, 2, 8, 9, GTK_FILL, GTK_FILL},
        {"units53_label", false, 2, 3, 8, 9, GTK_FILL, 0},
        {"auto_g54z_tool_spinbutton", false, 1, 2, 2, 3, kEF, 0},
        {"units58_label", false, 2, 3, 7, 8, kEF, 0},
        {"units59_label", false, 2, 3, 8, 9, GTK_FILL, 0},
        {"measure_setup_script_entry", false, 1, 2, 0, 1, GTK_FILL, 0},
        {"n_vacuum_areas_spinbutton", false, 1, 2, 1, 2, kEF, 0},
        {"first_vacuum_area_output_spinbutton", false, 1, 2, 2, 3, GTK_FILL, 0},
        {"vacuum_pump_output_spinbutton", false, 1, 2, 4, 5, kEF, 0},
        {"area1_coord_spinbutton", true, 1, 2, 6, 7, GTK_FILL, GTK_FILL},
    };
    for (const auto& c : cells) {
        SCOPED_TRACE(c.name);
        GtkWidget* widget = named(c.name);
        // The parent is read on the next line, so a missing widget has to stop the test here.
        ASSERT_TRUE(widget);
        const testsupport::TableCell cell = testsupport::tableCellOf(c.itsBox ? widget->parent : widget);
        // The four edges are compared as one list, so a failure prints the whole position and not
        // just the first edge that differs.
        EXPECT_EQ((std::vector<guint>{cell.left, cell.right, cell.top, cell.bottom}),
                  (std::vector<guint>{c.left, c.right, c.top, c.bottom}));
        EXPECT_EQ(int(cell.xOptions), c.xOptions);
        EXPECT_EQ(int(cell.yOptions), c.yOptions);
    }
    // The two labels beside the detection's offset and travel can be selected, so they take the focus.
    for (GtkWidget* child : childrenOf(named("auto_g54z_offset_spinbutton")->parent)) {
        const std::string text = labelTextOf(child);
        const bool selectable = text == "Sensor tickness Z Offset:" || text == "Max travel distance:";
        // The table also holds spin buttons and other children that are not labels, so the
        // label-only calls are kept behind this check. For all other labels here, both properties
        // must be off.
        if (GTK_IS_LABEL(child)) {
            EXPECT_EQ(gtk_label_get_selectable(GTK_LABEL(child)), selectable) << text;
            EXPECT_EQ(bool(GTK_WIDGET_CAN_FOCUS(child)), selectable) << text;
        }
    }
}

TEST_F(SettingsLayoutIoGui, ThePageIsSavedAsScreenshotsFromTopToBottomWithItsDump) {
    // The page's widgets (and its tab) out of the whole dialog's dump.
    const std::string pageLines = savePageDump("vbox28", "label16431", "settings_dialog_page5.dump");
    // The fields of a dump line are separated by tabs. The tab's label is not a descendant of
    // vbox28, which is why its name is passed separately above and why its line is looked for
    // here.
    EXPECT_NE(pageLines.find("outputs_frame\tGtkLabel\t"), std::string::npos);
    EXPECT_NE(pageLines.find("label16431\tGtkLabel\tnotebook\tlabel=Input / Output"), std::string::npos);

    // The page is taller than the screen: one picture for each screenful, scrolled down in turn.
    EXPECT_GE(savePageScreens(kIoPage, "settings_dialog_page5_part"), 2);
}
