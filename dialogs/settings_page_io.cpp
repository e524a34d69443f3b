// Page 5 of the settings dialog, "Input / Output", frames 1 to 7: the start, pause, automatic-start and
// home-ready inputs, the ten logic inputs, the automatic disabling of idle drives, the outputs switched
// around motion, the two work areas and the spindle-current reading of two spindles. The measuring
// frames that follow are in settings_page_io_measuring.cpp. The settings logic fills and reads every
// named widget; the builder only gives the limits and start values.
#include "dialogs/settings_io_rows.h"
#include "dialogs/settings_pages.h"

namespace settings_layout::io_page {
namespace {

// The start and pause inputs: a number that wraps, and its active level.
constexpr DialogNode kStartPauseSpin =
    boxField(spinRow("start_input_spinbutton", 1, 0, 100, 1, 0, 0).numeric().wrap(), "io_start_input_box");
// Starts at 7, accepts 0 to 1023 and shows no decimals. Snapping pulls a typed value to a multiple
// of the step, and wrapping takes the up arrow from 1023 to 0. The home-ready field is a copy with
// another name and a start value of 100; its adjust() call restates the limits, while the numeric,
// snap, wrap and tooltip settings carry over.
constexpr DialogNode kInputNumberSpin = spinRow("autostart_input_spinbutton", 7, 0, 1023, 1, 1, 0)
                                            .numeric()
                                            .snap()
                                            .wrap()
                                            .tooltip("Input number.");

// The six row labels of the inputs frame are centred besides standing right.
constexpr DialogNode inputLabel(int row, const char* text) {
    // GTK's justification acts between the lines of a multi-line label, so with these one-line
    // captions it does not move the text; the place at the right comes from labelAt. The column is
    // fixed at 0, beside the cells or boxes from column 1 on.
    return labelAt("io_inputs_table", 0, row, text).justify(GTK_JUSTIFY_CENTER);
}

// Rows 4 and 6 use the five columns one by one (caption, check, "Input Nr:", number and, in row 4,
// the active level), while the other boxes span columns 1 to 4 through the exclusive end 5. The
// pause field is a renamed copy of the start field, so their limits change together. The list ends
// with the heading row 0 of the logic table; its 11 rows are that heading and the ten logic inputs
// added next.
constexpr DialogNode kInputRows[] = {
    pageRoot(kIoPage, "Input / Output", "label16431").plainTab(),

    pageFrame(kIoPage, "Inputs:").keyed("io_inputs_frame").border(2),
    widgetRow(K::Table).keyed("io_inputs_table").in("io_inputs_frame").cells(9, 5).border(3),
    boxAt("io_start_pause_box", "io_inputs_table", 1, 5, 0).options(GTK_FILL, kExpandFill),
    checkRow("enable_start_pause_inputs_checkbutton", "Enable Start and Pause Inputs.")
        .in("io_start_pause_box")
        .tooltip("Enable the usage of start/stop input events."),
    // Made with a mnemonic, though no field is linked to either.
    inputLabel(1, "_Start Input:").mnemonic(),
    boxAt("io_start_input_box", "io_inputs_table", 1, 5, 1).options(GTK_FILL, GTK_FILL),
    kStartPauseSpin,
    checkRow("start_input_status_checkbutton", "Active High").in("io_start_input_box"),
    inputLabel(2, "_Pause Input:").mnemonic(),
    boxAt("io_pause_input_box", "io_inputs_table", 1, 5, 2).options(GTK_FILL, GTK_FILL),
    kStartPauseSpin.named("pause_input_spinbutton").in("io_pause_input_box"),
    checkRow("pause_input_status_checkbutton", "Active High").in("io_pause_input_box"),
    boxAt("io_wait_for_start_box", "io_inputs_table", 1, 5, 3).options(GTK_FILL, kExpandFill),
    checkRow("wait_for_start_checkbutton", "Wait for Start Input before starting a Job.")
        .in("io_wait_for_start_box")
        .tooltip("Wait for start input event before running programs."),
    inputLabel(4, "_Auto Start:").keyed("io_auto_start_label").mnemonic(),
    boxAt("io_autostart_box", "io_inputs_table", 1, 2, 4).options(GTK_FILL, GTK_FILL),
    checkRow("enable_autostart_checkbutton", "Enable auto start on input event  ")
        .in("io_autostart_box")
        .tooltip("Automaticaly start program on external input."),
    labelAt("io_inputs_table", 2, 4, "Input Nr:"),
    inCell(kInputNumberSpin, "io_inputs_table", 3, 4, 4),
    inCell(checkRow("autostart_input_status_checkbutton", "Active high"), "io_inputs_table", 4, 5, 4)
        .tooltip("Input status that triggers program start."),
    boxAt("io_autostart_repeat_box", "io_inputs_table", 1, 5, 5).options(GTK_FILL, kExpandFill),
    checkRow("enable_autostart_repeat_checkbutton", "Enable auto start to repeat executed programs.  ")
        .in("io_autostart_repeat_box")
        .tooltip("Enable program repeats on external input."),
    checkRow("pool_program_changes_checkbutton", "Poll program file changes")
        .in("io_autostart_repeat_box")
        .tooltip("Pool changes on program files."),
    inputLabel(6, "Home Ready Input:").keyed("io_home_ready_label").mnemonic(),
    inCell(checkRow("enable_homeready_checkbutton", "Check Home-Ready Input before Homing"),
           "io_inputs_table", 1, 2, 6)
        .tooltip("Ensure the home-ready input is on before homing."),
    labelAt("io_inputs_table", 2, 6, "Input Nr:"),
    inCell(kInputNumberSpin.named("homeready_input_spinbutton").adjust(100, 0, 1023, 1, 1), "io_inputs_table",
           3, 4, 6)
        .options(kExpandFill, 0),
    inputLabel(7, "_Auto Pause:").keyed("io_auto_pause_label").mnemonic(),
    boxAt("io_auto_pause_box", "io_inputs_table", 1, 5, 7).options(GTK_FILL, GTK_FILL),
    checkRow("pause_on_tool_change_checkbutton", "Pause on tool change.  ")
        .in("io_auto_pause_box")
        .tooltip("Automatic pause before changing tools."),
    inputLabel(8, "Analog Threshold:").keyed("io_analog_threshold_label").mnemonic(),
    inCell(spinRow("analog_threshold_spinbutton", 512, 0, 1024, 1, 0, 0).numeric().wrap(), "io_inputs_table",
           1, 2, 8)
        .options(kExpandFill, 0)
        .tooltip("Use analogic inputs as digital inputs: Logic 0->1 analogic threshold."),

    pageFrame(kIoPage, "Logic Function Inputs:").keyed("io_logic_frame"),
    widgetRow(K::Table)
        .keyed("io_logic_table")
        .in("io_logic_frame")
        .cells(11, 5)
        .border(4)
        .tableSpacing(2, 2),
    inCell(widgetRow(K::Label).text("Logic Input"), "io_logic_table", 0, 1, 0),
    inCell(widgetRow(K::Label).text("Input A"), "io_logic_table", 1, 2, 0),
    inCell(widgetRow(K::Label).text("Logic Function"), "io_logic_table", 2, 3, 0),
    inCell(widgetRow(K::Label).text("Input B"), "io_logic_table", 3, 4, 0),
    inCell(widgetRow(K::Label).text("Invert Result"), "io_logic_table", 4, 5, 0),
};

// The logic inputs 0 to 9 in rows 1 to 10, each naming the virtual input 500 + N it sets.
constexpr Family kLogicInputs{0, 9, 500, 1};
// Written for member 0, in table row 1, with %d standing for the member number: member 3 becomes
// logfunc3_a_spinbutton in row 4. The limit of 2000 follows the numbering in the tooltip, where
// 1005 means output 5. A page step of 0 means Page Up and Page Down do not move the value.
constexpr DialogNode kOperandA = inCell(
    spinRow("logfunc%d_a_spinbutton", 1, 0, 2000, 1, 0, 0).numeric().wrap(), "io_logic_table", 1, 2, 1);
// Derived from operand A, so limits, start value and wrapping cannot drift apart. attach() moves
// the copy to column 3, and rows 1 to 2 keep it on the same line as operand A.
constexpr DialogNode kOperandB = kOperandA.named("logfunc%d_b_spinbutton").attach(3, 4, 1, 2);
// Holds no list of its own here; the list for member 0 comes from the differences below.
constexpr DialogNode kLogicCombo = inCell(widgetRow(K::Combo, "logfunc%d_combo"), "io_logic_table", 2, 3, 1);
// A GtkCombo is a text entry with a drop-down list, and the entry gets a row of its own so that it
// can have a name and settings. Being read-only, it takes its text from the list or from code, not
// from the operator's typing. It must follow the combo it names as its parent.
constexpr DialogNode kLogicEntry =
    widgetRow(K::ComboEntry, "logfunc%d_f_entry").in("logfunc%d_combo").readOnly();
// The caption is empty because the heading "Invert Result" in row 0 already labels column 4.
constexpr DialogNode kInvertCheck =
    inCell(checkRow("logfunc%d_i_checkbutton", ""), "io_logic_table", 4, 5, 1);
// One pass over these rows makes one line of the table. Two numbers are at work: %d in the names
// is the member number, while %c in the caption is that number plus 500. Member 3 thus gives
// "Input 503 =" in table row 4 with fields called logfunc3_..., and code that looks up a field
// needs the 3, not the 503.
constexpr DialogNode kLogicRows[] = {
    leftLabelAt("io_logic_table", 0, 1, "Input %c ="),
    kOperandA,
    kLogicCombo,
    kLogicEntry,
    kOperandB,
    kInvertCheck,
};

// The settings logic gives every combo its list at each filling; as built only the first has one.
constexpr const char* kOneEmptyItem[] = {""};
// The two leading numbers are the first and last member an entry applies to, so five entries
// concern member 0 and one concerns member 1; members 2 to 9 take the plain rows. Each entry
// starts from the same constant as the plain row and adds its difference, which keeps position and
// limits equal. A renamed constant row would have to be renamed through that constant, not here.
constexpr FamilyDifference kLogicInputDifferences[] = {
    {0, 0,
     kOperandA.tooltip("First Logic Operand (Numbers 0-999 read inputs / Numbers 1000-2000 check output "
                       "N-1000)")},
    {0, 0, kLogicCombo.items(kOneEmptyItem)},
    {0, 0, kLogicEntry.tooltip("Logic Funcition")},
    {0, 0,
     kOperandB.tooltip("Second Logic Operand (Numbers 0-999 read inputs / Numbers 1000-2000 check output "
                       "N-1000)")},
    {0, 0, kInvertCheck.tooltip("Negate Result")},
    {1, 1, kLogicCombo.listedOrEmpty()},
};

// One output row of the outputs frame: its check button and its number.
constexpr DialogNode outputCheck(const char* name, int row, const char* tooltip) {
    // Columns of this table are caption, check, number, delay caption, delay and "ms". The spaces
    // after "Enabled" keep the caption clear of the number field in column 2.
    return inCell(checkRow(name, "Enabled   "), "io_outputs_table", 1, 2, row).tooltip(tooltip);
}
// Shares its row argument with outputCheck, and the two must be given the same row, since nothing
// else ties a check to its number.
constexpr DialogNode outputNumber(const char* name, int row, const char* tooltip) {
    // Numbers run from 0 to 999, the same span the logic operands can reach as 1000 to 1999.
    return inCell(spinRow(name, 1, 0, 999, 1, 10, 0), "io_outputs_table", 2, 3, row).tooltip(tooltip);
}
// The delay of an output before motion starts, which the jog output has not.
constexpr DialogNode outputDelay(const char* name, int row) {
    // The unit is milliseconds, as the label in column 5 says, so the upper limit of 10000 is 10
    // seconds. Wrapping takes the down arrow from 0 to that longest delay.
    return inCell(spinRow(name, 1, 0, 10000, 1, 1, 0).numeric().wrap(), "io_outputs_table", 4, 5, row)
        .tooltip("Delay before motion starts after setting this output.");
}

// The idle time is in minutes with one decimal, so 0.5 can be typed for 30 seconds although the
// arrows move by whole minutes. In the outputs frame, the name outputs_frame goes with the title
// text, while the rows inside use the frame's key io_outputs_frame. The list closes with an empty
// box, io_work_areas_box, which the work area tables are put into; it therefore has to be added
// before them.
constexpr DialogNode kAutoDisableAndOutputRows[] = {
    pageFrame(kIoPage, "Auto Disable Drives:").keyed("io_auto_disable_frame").border(1).titleMarkup(),
    widgetRow(K::Alignment)
        .keyed("io_auto_disable_alignment")
        .in("io_auto_disable_frame")
        .align(0.5, 0.5)
        .scale(1, 1),
    widgetRow(K::Table).keyed("io_auto_disable_table").in("io_auto_disable_alignment").cells(1, 3),
    leftLabelAt("io_auto_disable_table", 0, 0, "Auto Disable after inactive for:"),
    inCell(spinRow("auto_disable_timeout_spinbutton", 10, 0, 100000, 1, 1, 1).numeric().wrap(),
           "io_auto_disable_table", 1, 2, 0)
        .tooltip("Auto disable drives after X minutes inactive."),
    leftLabelAt("io_auto_disable_table", 2, 0, "min.").options(kExpandFill, 0),

    pageFrame(kIoPage, "Outputs:").title("Outputs:", "outputs_frame").keyed("io_outputs_frame").border(2),
    widgetRow(K::Table).keyed("io_outputs_table").in("io_outputs_frame").cells(3, 6).border(2),
    labelAt("io_outputs_table", 0, 0, "Running Output:"),
    outputCheck("running_output_enabled_checkbutton", 0, "Activate running output."),
    outputNumber("running_output_spinbutton", 0,
                 "Enable an output before motion starts and hold it while running."),
    labelAt("io_outputs_table", 3, 0, "   Enable delay:"),
    outputDelay("running_output_delay_spinbutton", 0),
    leftLabelAt("io_outputs_table", 5, 0, "ms"),
    labelAt("io_outputs_table", 0, 1, "Drive's Enable Output:"),
    outputCheck("drives_enable_output_enabled_checkbutton", 1, "Activate drive's enable output."),
    outputNumber("drives_enable_output_spinbutton", 1, "Use this output to enable/disable external drives."),
    labelAt("io_outputs_table", 3, 1, "   Enable delay:"),
    outputDelay("drives_enable_output_delay_spinbutton", 1),
    leftLabelAt("io_outputs_table", 5, 1, "ms"),
    labelAt("io_outputs_table", 0, 2, "Jog Output:"),
    outputCheck("jog_output_enabled_checkbutton", 2, "Activate an output during jog."),
    outputNumber("jog_output_spinbutton", 2, "Use this output to control external logic during jog."),

    pageFrame(kIoPage, "Work Areas:").keyed("io_work_areas_frame").border(2),
    widgetRow(K::VBox).keyed("io_work_areas_box").in("io_work_areas_frame"),
};

// The work areas N = 0 and 1, one table each; the operator knows them as work areas 1 and 2.
constexpr Family kWorkAreas{0, 1, 1};
// The key carries the member number, giving io_workarea0_table and io_workarea1_table. Both expand
// in the shared box, so spare room is divided between them. The three rows are the enable check,
// the two signals and the limits.
constexpr DialogNode kWorkAreaTable =
    widgetRow(K::Table).keyed("io_workarea%d_table").in("io_work_areas_box").pack(true, true).cells(3, 6);
// Kept as a constant because the second area's difference starts from it and just clears the
// tooltip. Changing the limits here changes both areas.
constexpr DialogNode kWorkAreaReady =
    inCell(spinRow("workarea%d_ready_spinbutton", 1, 0, 1000, 1, 10, 0), "io_workarea%d_table", 2, 3, 1)
        .tooltip("Input condition to execute programs inside this area.");
// Stands in column 5 of the same line as the ready input, and is a constant for the same reason:
// the second area's version is derived from it.
constexpr DialogNode kWorkAreaLock =
    inCell(spinRow("workarea%d_lock_spinbutton", 1, 0, 1000, 1, 10, 0), "io_workarea%d_table", 5, 6, 1)
        .tooltip("Enable this output while executing programs in this area.");
// Carries the name of the MinX field; MinY, MaxX and MaxY are renamed copies, so this one line
// sets the range of eight fields across both areas. Five decimals are shown, while the arrows move
// by whole units. Nothing here compares a minimum with its maximum.
constexpr DialogNode kWorkAreaLimit =
    boxField(spinRow("workarea%d_minx_spinbutton", 0, -10000, 10000, 1, 1, 5), "io_workarea%d_limits_box");
// The caption number is the member number plus 1: member 0 reads "Work Area 1 Enabled" but its
// widgets are called workarea0_..., and the second area's are workarea1_.... The limits share one
// box across columns 1 to 5, so adding a field there does not disturb the columns of the signal
// line above.
constexpr DialogNode kWorkAreaRows[] = {
    kWorkAreaTable,
    leftLabelAt("io_workarea%d_table", 0, 0, ""),
    inCell(checkRow("workarea%d_enable_checkbutton", "Work Area %c Enabled"), "io_workarea%d_table", 1, 6, 0),
    labelAt("io_workarea%d_table", 0, 1, "I/O:"),
    labelAt("io_workarea%d_table", 1, 1, "Ready Input:"),
    kWorkAreaReady,
    inCell(checkRow("workarea%d_ready_checkbutton", "Active High"), "io_workarea%d_table", 3, 4, 1)
        .tooltip("High level Enabled"),
    labelAt("io_workarea%d_table", 4, 1, "Lock Output:"),
    kWorkAreaLock,
    leftLabelAt("io_workarea%d_table", 0, 2, "  Limits:"),
    boxAt("io_workarea%d_limits_box", "io_workarea%d_table", 1, 6, 2).options(GTK_FILL, GTK_FILL),
    boxLabel("io_workarea%d_limits_box", " MinX"),
    kWorkAreaLimit,
    boxLabel("io_workarea%d_limits_box", " MinY"),
    kWorkAreaLimit.named("workarea%d_miny_spinbutton"),
    boxLabel("io_workarea%d_limits_box", " MaxX"),
    kWorkAreaLimit.named("workarea%d_maxx_spinbutton"),
    boxLabel("io_workarea%d_limits_box", " MaxY"),
    kWorkAreaLimit.named("workarea%d_maxy_spinbutton"),
};
// The second work area's table has a row more, for starting jobs by itself, and its fields no tooltip.
constexpr FamilyDifference kSecondWorkArea[] = {
    {1, 1, kWorkAreaTable.cells(4, 6)},
    {1, 1, kWorkAreaReady.tooltip("")},
    {1, 1, kWorkAreaLock.tooltip("")},
};

// Names io_workarea1_table outright, which is the second area's table, and uses its row 3, the
// extra row that the difference above makes room for. As there is a single check, it is kept out
// of the per-area rows, where it would be made twice.
constexpr DialogNode kWorkAreaAutostartRows[] = {
    inCell(checkRow("workareas_autostart_checkbutton", "Automaticaly start new jobs after workareas ready."),
           "io_workarea1_table", 1, 6, 3)
        .tooltip("Poll workarea ready inputs and automatically start jobs."),
};

// The spindle-current fields; the second spindle's are their twins.
constexpr DialogNode kCurrentLimit = spinRow("spindle_current_limit_spinbutton", 50, 0, 1000, 0.1, 1, 4)
                                         .numeric()
                                         .pack(false, true)
                                         .tooltip("Spindle current limit.");
// The start value 128 and the range up to 1023 also hold for the second spindle, whose field is a
// renamed copy.
constexpr DialogNode kCurrentInput = spinRow("spindle_current_input_spinbutton", 128, 0, 1023, 1, 10, 0)
                                         .numeric()
                                         .tooltip("Spindle current auxiliary input number.");
// Negative offsets are allowed. The value is in raw input units, as it is the reading that stands
// for 0 Amp, and not in Amp like the limit.
constexpr DialogNode kCurrentOffset = spinRow("spindle_current_offset_spinbutton", 0, -10000, 10000, 1, 10, 0)
                                          .numeric()
                                          .tooltip("Spindle current analog offset reading for 0 Amp.");
// Counted in input units for each Amp, with three decimals. At the start values of offset 0 and
// scale 1, a reading of 1 stands for 1 Amp.
constexpr DialogNode kCurrentScale = spinRow("spindle_current_scale_spinbutton", 1, 0, 10000, 1, 10, 3)
                                         .tooltip("Input value corresponding to a 1 Amp current.");
// The range reaches below zero, from -100 to 100, unlike the limit, which starts at 0. Steps are a
// tenth of an Amp with four decimals shown.
constexpr DialogNode kMinimumCurrent =
    spinRow("spindle_current_min_value_spinbutton", 0, -100, 100, 0.1, 1, 4)
        .numeric()
        .tooltip("Spindle current limit.");

// Sets the table up for all six of its rows but fills rows 0 and 1. It has to end with
// io_current_tools_box, because the tool checks are added right after it and go into that box; the
// other four rows follow in a list of their own.
constexpr DialogNode kSpindleCurrentRows[] = {
    pageFrame(kIoPage, "Spindle Current Advance Control:")
        .keyed("io_spindle_current_frame")
        .pack(false, true, 2),
    widgetRow(K::Table)
        .keyed("io_spindle_current_table")
        .in("io_spindle_current_frame")
        .cells(6, 3)
        .border(2)
        .tableSpacing(2, 2),
    labelAt("io_spindle_current_table", 0, 0, "Enable Spindle Current:").justify(GTK_JUSTIFY_CENTER),
    boxAt("io_current_limit_box", "io_spindle_current_table", 1, 2, 0).options(GTK_FILL, GTK_FILL),
    checkRow("spindle_current_limit_checkbutton", "Limit feed rate when spindle current exceeds:")
        .in("io_current_limit_box")
        .tooltip("Spindle current limits motion advance."),
    kCurrentLimit.in("io_current_limit_box"),
    leftLabelAt("io_spindle_current_table", 2, 0, "Amp."),
    labelAt("io_spindle_current_table", 0, 1, "Limit Spindle Current when using:"),
    boxAt("io_current_tools_box", "io_spindle_current_table", 1, 2, 1).options(GTK_FILL, GTK_FILL),
};

// No caption offset is given, so the number shown is the number in the widget name.
constexpr Family kCurrentLimitTools{1, 5};
// Becomes five checks side by side in one box: member 3 is tool3_limit_spindle_current_checkbutton
// with the caption "Tool 3".
constexpr DialogNode kCurrentToolRows[] = {
    checkRow("tool%d_limit_spindle_current_checkbutton", "Tool %d").in("io_current_tools_box"),
};

// Finishes rows 2 to 5 of the first spindle's table, then builds the second spindle's. That one
// has no row for tools, so its fields stand one row higher: the input number is in row 1 instead
// of 2, and five rows are enough. Its limit has no check beside it. The sp2_ names are set on
// copies, which keep the limits and tooltips of the first spindle's fields.
constexpr DialogNode kSpindleCurrentTailRows[] = {
    labelAt("io_spindle_current_table", 0, 2, "Analog Input Nr:"),
    inCell(kCurrentInput, "io_spindle_current_table", 1, 2, 2),
    labelAt("io_spindle_current_table", 0, 3, "Analog 0 Offset:"),
    inCell(kCurrentOffset, "io_spindle_current_table", 1, 2, 3),
    labelAt("io_spindle_current_table", 0, 4, "Analog Scale Factor"),
    inCell(kCurrentScale, "io_spindle_current_table", 1, 2, 4),
    leftLabelAt("io_spindle_current_table", 2, 4, "Units/Amp"),
    labelAt("io_spindle_current_table", 0, 5, "Stop Alarm / Min Current:"),
    inCell(kMinimumCurrent, "io_spindle_current_table", 1, 2, 5),
    leftLabelAt("io_spindle_current_table", 2, 5, "Amp."),

    pageFrame(kIoPage, "Spindle2 Current Reading:").keyed("io_spindle2_current_frame"),
    widgetRow(K::Table)
        .keyed("io_spindle2_current_table")
        .in("io_spindle2_current_frame")
        .cells(5, 3)
        .border(2)
        .tableSpacing(2, 2),
    labelAt("io_spindle2_current_table", 0, 0, "Limit feed rate when Spindle 2 current exceeds:"),
    boxAt("io_sp2_limit_box", "io_spindle2_current_table", 1, 2, 0).options(GTK_FILL, GTK_FILL),
    kCurrentLimit.named("sp2_current_limit_spinbutton").in("io_sp2_limit_box"),
    leftLabelAt("io_spindle2_current_table", 2, 0, "Amp."),
    labelAt("io_spindle2_current_table", 0, 1, "Sp2 Analog Input Nr:"),
    inCell(kCurrentInput.named("sp2_current_input_spinbutton"), "io_spindle2_current_table", 1, 2, 1),
    labelAt("io_spindle2_current_table", 0, 2, "Sp2 Analog 0 Offset:"),
    inCell(kCurrentOffset.named("sp2_current_offset_spinbutton"), "io_spindle2_current_table", 1, 2, 2),
    labelAt("io_spindle2_current_table", 0, 3, "Sp2 Analog Scale Factor"),
    inCell(kCurrentScale.named("sp2_current_scale_spinbutton"), "io_spindle2_current_table", 1, 2, 3),
    leftLabelAt("io_spindle2_current_table", 2, 3, "Units/Amp"),
    labelAt("io_spindle2_current_table", 0, 4, "Sp2 Stop Alarm / Min Current:"),
    inCell(kMinimumCurrent.named("sp2_current_min_value_spinbutton"), "io_spindle2_current_table", 1, 2, 4),
    leftLabelAt("io_spindle2_current_table", 2, 4, "Amp."),
};

}  // namespace
}  // namespace settings_layout::io_page

// The order of the calls is the order of the frames on the page, and it also puts containers ahead
// of what goes in them. The using directive is inside the body, so the page's short names stay out
// of the rest of the unity unit.
void addInputOutputPage(DialogLayout& layout) {
    using namespace settings_layout::io_page;
    // The first list makes the page itself and the logic table with its headings, so it comes
    // before anything else; the six logic rows are then repeated for ten members, 60 rows in
    // total.
    layout.add(kInputRows).add(kLogicRows, kLogicInputs, kLogicInputDifferences);
    // The first list leaves the empty work area box that the two tables go into.
    layout.add(kAutoDisableAndOutputRows).add(kWorkAreaRows, kWorkAreas, kSecondWorkArea);
    // Follows the work areas because it needs the second area's table.
    layout.add(kWorkAreaAutostartRows);
    // Split into three because the tool checks in the middle are repeated by number while the
    // lists around them are not.
    layout.add(kSpindleCurrentRows).add(kCurrentToolRows, kCurrentLimitTools).add(kSpindleCurrentTailRows);
    // Comes last, so frames 8 to 13 stand below the seven made here, and runs after the page root
    // exists.
    addInputOutputMeasuringFrames(layout);
}
