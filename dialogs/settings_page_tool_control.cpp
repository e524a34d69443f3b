// Page 2 of the settings dialog, "Tool Parameters", lower half: the tool intensity (or spindle) control
// with the spindle direction and the laser options, the same intensity settings for a second spindle and
// a second tool intensity, what a pause does, the automatic tool loading and the tools' CNC scripts.
// Row labels here keep GTK's own justification; fields attached directly take no spare width.
#include "dialogs/settings_form_rows.h"
#include "dialogs/settings_pages.h"

namespace settings_layout {
namespace form_rows {
namespace tool_control {

// Adds the lower half of the tool page to a DialogLayout as rows of constant descriptions. A pair
// of functions builds the three intensity frames from records of names, and the other frames are
// constexpr arrays. Rows name their container by a string, and addToolControlFrames adds each
// container ahead of what goes into it. Where a box holds one check button per tool, the arrays
// are cut: the box comes first, then a one-row template repeated for tools 1 to 5, then the
// remaining rows. The outermost container, vbox3, comes from the page's upper half, which is added
// first.
constexpr DialogNode controlFrame(const char* name, const char* title) {
    return widgetRow(K::Frame, name).in("vbox3").pack(true, true).border(1).title(title);
}

// Left is the justification a GtkLabel starts with, and it only decides how the lines of a
// multi-line label sit against each other. Where the label stands in its cell depends on its
// alignment instead.
constexpr DialogNode controlLabel(const char* table, int row, const char* text) {
    return leftJustified(rowLabel(table, row, text));
}

// Entries hold at most 40 characters and show what they hold.
constexpr DialogNode controlEntry(const char* name, const char* table, int row) {
    // GtkEntry applies the maximum length to text set by the program as well as to typing, so a
    // longer stored value would be cut when it is shown. The character 0x2022 is a bullet, which
    // an entry draws only while its text is hidden.
    return rowField(K::Entry, name, table, row).maxLength(40).invisibleChar(0x2022);
}

// Spin buttons in a group box fill their share of it without taking the spare width.
constexpr DialogNode groupSpin(const char* name, const char* box, double value, double lower, double upper,
                               double step, double page, int digits) {
    // Packing with expand off and fill on. The numbers run value, lower, upper, step, page,
    // digits; adjust() takes the same first five but leaves the digits out, so the two lists can't
    // be swapped unchanged.
    return boxSpin(name, box, value, lower, upper, step, page, digits).pack(false, true);
}

// One list serves the combos of all three intensity frames, so a caption added here appears in
// each of them.
constexpr const char* kIntensityItems[] = {"Spindle Speed", "Laser Power", "Torch Current", "Intensity",
                                           "Abrasive"};

// The three intensity frames share their first five rows; their widgets differ in name only.
struct IntensityFrame {
    // Serves both as the frame's own name and as the container its table is placed in.
    const char* frame;
    const char* title;
    // Key by which the rows name their table. The first frame's rows from 5 on repeat it as the
    // literal "intensity_table", so a new value here needs the same change there.
    const char* table;
    int rows;  // the first frame has the spindle direction and laser rows too
    // Differs for the second spindle, whose row 0 holds a check button for each tool instead of a
    // single enable button.
    const char* statusLabel;
    const char* outputLabel;
    const char* output;
    const char* outputTooltip;
    // Box in row 2 that holds both limits side by side; the two spin buttons name it as their
    // container.
    const char* limitsBox;
    // The intensity value that stands for 0%, from 0 to 1000000 in whole numbers.
    const char* minLimit;
    const char* maxLimit;
    // Box in row 3, built like the limits box, for the range offered to the user as opposed to the
    // limits of the output.
    const char* rangeBox;
    const char* minRange;
    // Unlike the other three spin buttons of rows 2 and 3, this one can't go below 1, so the range
    // shown never ends at 0.
    const char* maxRange;
    // Container of the entry below as well as a field of row 4: a GtkCombo brings its own text
    // entry, which gets its name through a row of its own.
    const char* combo;
    const char* entry;
};

// Shared by the first and the 2nd tool intensity; the second spindle has a text that names it.
constexpr const char* kOutputTooltip =
    "Tool intensity analog output number (or analog axis nr. when outputing values proportional to speed).";

// The 16 rows are 0 to 4 from addIntensityRows and its start, plus 5 to 15 from the spindle
// direction and laser arrays. A row added to those arrays needs a higher count here.
constexpr IntensityFrame kIntensity = {
    "frame64",
    "Tool Intensity/Spindle Control:",
    "intensity_table",
    16,
    "Status:",
    "Analog Axis/Output:",
    "intensity_output_spinbutton",
    kOutputTooltip,
    "intensity_limits_box",
    "min_intensity_spinbutton",
    "max_intensity_spinbutton",
    "intensity_range_box",
    "intensity_min_range_spinbutton",
    "intensity_max_range_spinbutton",
    "intensity_label_combo",
    "intensity_label_entry",
};
// The initializers are matched to the fields by position, and nearly all are strings, so two
// swapped names would still compile and would put a widget under the wrong name. Five rows, 0 to
// 4, are enough because nothing follows the label row.
constexpr IntensityFrame kSpindle2 = {
    "frame120",
    "Spindle 2:",
    "sp2_intensity_table",
    5,
    "Spindle2 used by:",
    "Analog Output:",
    "sp2_intensity_output_spinbutton",
    "Spindle 2 intensity analog output number (or analog axis nr. when outputing values proportional to "
    "speed).",
    "sp2_intensity_limits_box",
    "sp2_min_intensity_spinbutton",
    "sp2_max_intensity_spinbutton",
    "sp2_intensity_range_box",
    "sp2_intensity_min_range_spinbutton",
    "sp2_intensity_max_range_spinbutton",
    "sp2_intensity_label_combo",
    "sp2_intensity_label_entry",
};
// The digit 2 sits at different places in these names, as in "intensity2_table" but
// "intensity_output2_spinbutton". No single prefix or pattern gives them all, which is why the
// record spells out each one.
constexpr IntensityFrame kIntensity2 = {
    "frame98",
    "2nd Tool Intensity:",
    "intensity2_table",
    5,
    "Status:",
    "Analog Output:",
    "intensity_output2_spinbutton",
    kOutputTooltip,
    "intensity2_limits_box",
    "min_intensity2_spinbutton",
    "max_intensity2_spinbutton",
    "intensity2_range_box",
    "intensity_min_range2_spinbutton",
    "intensity_max_range2_spinbutton",
    "intensity_label2_combo",
    "intensity_label2_entry",
};

// The frame, its table and row 0's label; the status widget comes from the frame's own rows.
void addIntensityFrameStart(DialogLayout& layout, const IntensityFrame& f) {
    // The order is frame, table, label, each inside the one before. The table has three columns:
    // labels in 0, fields in 1 and units in 2, with wider fields spanning 1 and 2.
    const DialogNode rows[] = {
        controlFrame(f.frame, f.title),
        widgetRow(K::Table).keyed(f.table).in(f.frame).cells(f.rows, 3).border(2),
        controlLabel(f.table, 0, f.statusLabel),
    };
    layout.add(rows);
}

// Rows 1 to 4: the output, the limits, the range offered and the label the value is shown under.
void addIntensityRows(DialogLayout& layout, const IntensityFrame& f) {
    // The empty unit label in row 1 looks idle but carries the expand option: a GtkTable column
    // takes spare width when a child in it asks for that, so without this label the columns would
    // share the width differently.
    const DialogNode rows[] = {
        controlLabel(f.table, 1, f.outputLabel),
        narrowField(K::SpinButton, f.output, f.table, 1)
            .adjust(1, 0, 1000, 1, 1)
            .numeric()
            .tooltip(f.outputTooltip),
        leftJustified(rowUnit(f.table, 1, "")).options(kExpandFill, 0),
        controlLabel(f.table, 2, "Limit Values:"),
        rowBox(f.limitsBox, f.table, 2),
        boxLabel(f.limitsBox, "Min:"),
        groupSpin(f.minLimit, f.limitsBox, 0, 0, 1000000, 1, 10, 0)
            .tooltip("Minimum intensity value (0% intensity)."),
        boxLabel(f.limitsBox, "Max:"),
        groupSpin(f.maxLimit, f.limitsBox, 100, 0, 1000000, 1, 10, 0).tooltip("Max Intensity value."),
        controlLabel(f.table, 3, "Show Range:"),
        rowBox(f.rangeBox, f.table, 3),
        boxLabel(f.rangeBox, "Min:"),
        groupSpin(f.minRange, f.rangeBox, 0, 0, 1000000, 1, 10, 0)
            .tooltip("Minimum value selectable by user (default = 0)."),
        boxLabel(f.rangeBox, "Max:"),
        groupSpin(f.maxRange, f.rangeBox, 100, 1, 1000000, 1, 10, 0)
            .tooltip("Display value range maximum value."),
        controlLabel(f.table, 4, "Label:"),
        rowField(K::Combo, f.combo, f.table, 4).items(kIntensityItems),
        widgetRow(K::ComboEntry, f.entry).in(f.combo),
    };
    layout.add(rows);
}

// Row 0's status widget, spanning columns 1 and 2.
constexpr DialogNode statusCheck(const char* name, const char* table, const char* caption,
                                 const char* tooltip) {
    // The attach numbers are cell edges, left, right, top and bottom, so 1, 3, 0, 1 covers columns
    // 1 and 2 of row 0. The widget fills that width but asks for no spare space in either
    // direction.
    return rowField(K::CheckButton, name, table, 0)
        .attach(1, 3, 0, 1)
        .options(GTK_FILL, 0)
        .text(caption)
        .tooltip(tooltip);
}

// An array of a single row, so that it can be handed to layout.add like the longer ones.
constexpr DialogNode kIntensityStatus[] = {
    statusCheck("enable_intensity_checkbutton", "intensity_table", "Enable Intensity Control.",
                "Enable/disable tool intensity control."),
};
constexpr DialogNode kIntensity2Status[] = {
    statusCheck("enable_intensity2_checkbutton", "intensity2_table", "Enable 2nd Intensity Control.",
                "Enable/disable 2nd tool intensity control."),
};
// Only the empty box; its check buttons are the family kSpindle2Tools, which has to name the same
// "sp2_tools_box".
constexpr DialogNode kSpindle2Status[] = {
    rowBox("sp2_tools_box", "sp2_intensity_table", 0).attach(1, 3, 0, 1),
};

// A check button for each tool, captioned "T1" to "T5"; in most rows the captions are spaced by three
// blanks after each but the last.
constexpr DialogNode toolCheck(const char* name, const char* box, const char* tooltip) {
    // The tool's number replaces %d in the name and in the caption alike: tool 3 in the second
    // spindle's box becomes "sp2_tool3_checkbutton" with the caption "T3   ".
    return boxButton(K::CheckButton, name, box, "T%d   ").tooltip(tooltip);
}
// First and last tool, both included. The differences for "T5" below are tied to the last number,
// so they have to move with it.
constexpr Family kTools{1, 5};

constexpr DialogNode kSpindle2Tools[] = {
    toolCheck("sp2_tool%d_checkbutton", "sp2_tools_box", "Tool uses Spindle 2")};
// Holds for tools 5 to 5 only. It is derived from the template row, so the name, box and tooltip
// stay the same and just the caption loses its trailing blanks.
constexpr FamilyDifference kSpindle2LastTool[] = {{5, 5, kSpindle2Tools[0].text("T5")}};

// Rows 5 to 15 of the first frame: the spindle direction, then the laser options.
constexpr DialogNode kSpindleDirectionRows[] = {
    controlLabel("intensity_table", 5, "Spindle Direction:"),
    narrowField(K::CheckButton, "enable_spindle_dir_checkbutton", "intensity_table", 5)
        .text("Enable Spindle Direction Control.")
        .tooltip("Enable/disable spindle direction control."),
    controlLabel("intensity_table", 6, "Direction Output:"),
    rowBox("spindle_dir_box", "intensity_table", 6).spacing(10),
    groupSpin("spindle_dir_output_spinbutton", "spindle_dir_box", 1, 0, 1000, 1, 1, 0)
        .tooltip("Spindle direction digital output CW/CCW."),
    boxButton(K::CheckButton, "spindle_dir_cw_state_checkbutton", "spindle_dir_box", "Rotate CW when High")
        .tooltip("CW/CCW digital output state."),
    controlLabel("intensity_table", 7, "Rotation Direction:"),
    rowBox("spindle_rotation_box", "intensity_table", 7).spacing(20),
    boxButton(K::RadioButton, "spindle_cw_radiobutton", "spindle_rotation_box", "Rotate CW"),
    boxButton(K::RadioButton, "spindle_ccw_radiobutton", "spindle_rotation_box", "Rotate CCW")
        .group("spindle_cw_radiobutton"),
    widgetRow(K::HSeparator).in("intensity_table").attach(0, 3, 8, 9).options(GTK_FILL, kExpandFill),
    widgetRow(K::Label)
        .in("intensity_table")
        .attach(0, 2, 9, 10)
        .options(GTK_FILL, 0)
        .text("Laser Cutting/Engraving:")
        .align(0, 0.5),
    controlLabel("intensity_table", 10, "Interpolation:"),
    narrowField(K::CheckButton, "interp_intensity_checkbutton", "intensity_table", 10)
        .text("Output Intensity proportional to linear speed")
        .tooltip("Output intensity proportional to linear speed."),
    controlLabel("intensity_table", 11, "Single Pulse Intensity:"),
    spinField("single_pulse_intensity_spinbutton", "intensity_table", 11, 10, 1, 100, 1, 1, 0)
        .tooltip("Tool intensity when executing single points (single pulse)."),
    controlLabel("intensity_table", 12, "Join Laser Path Lines:"),
    rowBox("laser_join_tools_box", "intensity_table", 12),
};

// These captions carry no trailing blanks, so toolCheck doesn't fit and tool 5 needs no difference
// of its own.
constexpr DialogNode kJoinPathTools[] = {
    boxButton(K::CheckButton, "tool%d_join_paths_checkbutton", "laser_join_tools_box", "T%d")
        .tooltip("Join colinear paths using this tools")};

// The second radio button joins the group of the first, which makes the two modes exclude each
// other; the first therefore stands ahead of it. The positioning delay may be negative, from -50
// to 50 ms in steps of 0.1, and starts at 1.5.
constexpr DialogNode kLaserEngraveRows[] = {
    controlLabel("intensity_table", 13, "Laser Join Mode:"),
    rowBox("laser_join_mode_box", "intensity_table", 13),
    boxButton(K::RadioButton, "laser_join_nearby_radiobutton", "laser_join_mode_box",
              "Join nearby lines only"),
    boxButton(K::RadioButton, "laser_join_distant_radiobutton", "laser_join_mode_box", "Join distant lines")
        .group("laser_join_nearby_radiobutton"),
    controlLabel("intensity_table", 14, "Laser Engrave Extension:"),
    spinField("engrave_extension_spinbutton", "intensity_table", 14, 100, 0, 250, 1, 1, 5)
        .tooltip("Lenght of the acceleration/decelerarion ramp extensions at the end and start of each "
                 "scanline."),
    controlLabel("intensity_table", 15, "Laser Engrave Pos. Delay:"),
    spinField("engrave_pos_delay_spinbutton", "intensity_table", 15, 1.5, -50, 50, 0.1, 1, 3)
        .tooltip("X Axis Positioning delay/lag."),
    leftJustified(rowUnit("intensity_table", 15, "ms")),
};

// The last five frames: titles with markup switched on (none holds any), the table in an alignment
// indented by 12 pixels (frameIndent).
constexpr DialogNode indentedFrame(const char* name, const char* title) {
    // With markup on, a title is parsed by Pango, so a plain "&" or "<" in a new title would have
    // to be written as an entity.
    return controlFrame(name, title).titleMarkup();
}
// Two columns only, since these tables have no unit labels. The row count is the last row's index
// plus one: the pause table uses rows 0 to 3 and asks for 4.
constexpr DialogNode indentedTable(const char* key, const char* alignment, int rows, int border) {
    return widgetRow(K::Table).keyed(key).in(alignment).cells(rows, 2).border(border);
}
constexpr DialogNode checkField(const char* name, const char* table, int row, const char* caption) {
    return narrowField(K::CheckButton, name, table, row).text(caption);
}

// Ends with the still empty "ed_scripts_tools_box", because the next rows are repeated for each
// tool while these are added once. In the pause entry the separators count towards the 40
// characters: "1;2;3" uses five.
constexpr DialogNode kPauseAndLoadingRows[] = {
    indentedFrame("frame107", "Action on Pause:"),
    frameIndent("on_pause_alignment", "frame107"),
    indentedTable("on_pause_table", "on_pause_alignment", 4, 0),
    controlLabel("on_pause_table", 0, "Disable Tool:"),
    checkField("on_pause_disable_tool_checkbutton", "on_pause_table", 0, "Disable tool when paused"),
    controlLabel("on_pause_table", 1, "Move Z up:"),
    checkField("on_pause_park_z_checkbutton", "on_pause_table", 1, "Move Z up when paused"),
    controlLabel("on_pause_table", 2, "Stop Spindle:"),
    checkField("on_pause_stop_spindle_checkbutton", "on_pause_table", 2, "Stop spindle when paused"),
    controlLabel("on_pause_table", 3, "Disable outputs:"),
    controlEntry("on_pause_disable_outputs_entry", "on_pause_table", 3)
        .tooltip("List of outputs to disable on pause (separated by ;)"),

    indentedFrame("frame110", "Automatic Tool Loading I/O:"),
    frameIndent("tool_loading_alignment", "frame110"),
    indentedTable("tool_loading_table", "tool_loading_alignment", 4, 1),
    controlLabel("tool_loading_table", 0, "Check Tool Loaded:"),
    checkField("check_tool_loaded_checkbutton", "tool_loading_table", 0,
               "Check if a tool is loaded on startup.")
        .tooltip("Detect if a tools is loaded on startup (automatic tool changing)"),
    controlLabel("tool_loading_table", 1, "Tool Loaded Input:"),
    takingText(narrowField(K::SpinButton, "tool_loaded_input_spinbutton", "tool_loading_table", 1))
        .adjust(1, 0, 1000, 1, 10)
        .tooltip("Input used to check if tool is loaded (if necessary)."),
    controlLabel("tool_loading_table", 2, "Auto Unload:"),
    checkField("auto_unload_on_finish_checkbutton", "tool_loading_table", 2,
               "Automatically unload tool on program end")
        .tooltip("Unload loaded tool after each program ends."),
    controlLabel("tool_loading_table", 3, "Multiple holders:"),
    checkField("enforce_single_loaded_tool_checkbutton", "tool_loading_table", 3,
               "Do not allow more than one tool simultaneously loaded on all holders")
        .tooltip("Enforce no more than one tool is simultenaously loaded on all spindles."),

    indentedFrame("frame111", "Tool Enable/Disable CNC Scripts:"),
    frameIndent("ed_scripts_alignment", "frame111"),
    indentedTable("ed_scripts_table", "ed_scripts_alignment", 3, 1),
    controlLabel("ed_scripts_table", 0, "Scripts enabled on tool:"),
    rowBox("ed_scripts_tools_box", "ed_scripts_table", 0).options(kExpandFill, GTK_FILL),
};

// Goes into the box that closes kPauseAndLoadingRows; the number comes first in these names, as in
// "tool2_ed_scripts_checkbutton".
constexpr DialogNode kEnableScriptTools[] = {toolCheck("tool%d_ed_scripts_checkbutton",
                                                       "ed_scripts_tools_box",
                                                       "Activate enable/disable scripts for this tool")};
constexpr FamilyDifference kEnableScriptLastTool[] = {{5, 5, kEnableScriptTools[0].text("T5")}};

// The first row still belongs to the tools' box of the frame begun earlier, so adding this array
// after the tool family puts "Head Up/Down" behind "T5". The array then finishes that frame and
// opens the next one up to its own tools' box.
constexpr DialogNode kEnableScriptRows[] = {
    boxButton(K::CheckButton, "head_ed_scripts_checkbutton", "ed_scripts_tools_box", "Head Up/Down")
        .tooltip("Activate enable/disable scripts for the Head Up/Down"),
    controlLabel("ed_scripts_table", 1, "Enable-tool Script:"),
    controlEntry("tool_enable_script_entry", "ed_scripts_table", 1)
        .tooltip("CNC subprogam/script used to enable tools"),
    controlLabel("ed_scripts_table", 2, "Disable-tool Script:"),
    controlEntry("tool_disable_script_entry", "ed_scripts_table", 2)
        .tooltip("CNC subprogram/script used to disable tools"),

    indentedFrame("frame112", "Spindle Start/Stop CNC Scripts:"),
    frameIndent("sp_scripts_alignment", "frame112"),
    indentedTable("sp_scripts_table", "sp_scripts_alignment", 2, 1),
    controlLabel("sp_scripts_table", 0, "Scripts enabled on tool:"),
    rowBox("sp_scripts_tools_box", "sp_scripts_table", 0).options(kExpandFill, GTK_FILL),
};

// Same pattern as for the enable scripts, for the box that closes kEnableScriptRows.
constexpr DialogNode kSpindleScriptTools[] = {toolCheck("tool%d_sp_scripts_checkbutton",
                                                        "sp_scripts_tools_box",
                                                        "Activate spindle start/stop scripts for this tool")};
constexpr FamilyDifference kSpindleScriptLastTool[] = {{5, 5, kSpindleScriptTools[0].text("T5")}};

// Row 1 completes the table whose row 0 holds the tool check buttons; the head swap frame after it
// has one row and no tool family.
constexpr DialogNode kScriptRows[] = {
    controlLabel("sp_scripts_table", 1, "Spindle Motor Start/Stop Script:"),
    controlEntry("spindle_script_entry", "sp_scripts_table", 1)
        .tooltip("CNC subprogam/script used to start/stop spindle."),

    indentedFrame("frame119", "Head Swap/Park Scripts:"),
    frameIndent("head_swap_alignment", "frame119"),
    indentedTable("head_swap_table", "head_swap_alignment", 1, 1),
    controlLabel("head_swap_table", 0, "2nd Head Swap/Park Script:"),
    controlEntry("head_swap_park_script_entry", "head_swap_table", 0)
        .tooltip("CNC subprogam/script used to park current head before swapping to/from 2nd head"),
};

}  // namespace tool_control
}  // namespace form_rows
}  // namespace settings_layout

// Run as the last step of addToolParametersPage. The order of the calls is the order in which the
// frames enter vbox3, so moving a block moves its frame on the page.
void addToolControlFrames(DialogLayout& layout) {
    using namespace settings_layout::form_rows::tool_control;
    addIntensityFrameStart(layout, kIntensity);
    layout.add(kIntensityStatus);
    addIntensityRows(layout, kIntensity);
    // The box of row 12 is the last row of the first array, which is why the join check buttons
    // come directly after it and before rows 13 to 15.
    layout.add(kSpindleDirectionRows).add(kJoinPathTools, kTools).add(kLaserEngraveRows);

    addIntensityFrameStart(layout, kSpindle2);
    // The box spanning row 0 goes in first, then five check buttons, the last with the shorter
    // caption.
    layout.add(kSpindle2Status).add(kSpindle2Tools, kTools, kSpindle2LastTool);
    addIntensityRows(layout, kSpindle2);

    addIntensityFrameStart(layout, kIntensity2);
    layout.add(kIntensity2Status);
    addIntensityRows(layout, kIntensity2);

    // These three lines form one chain: each array ends with a tools' box and the family after it
    // fills that box. An array moved on its own would part a box from its check buttons.
    layout.add(kPauseAndLoadingRows).add(kEnableScriptTools, kTools, kEnableScriptLastTool);
    layout.add(kEnableScriptRows).add(kSpindleScriptTools, kTools, kSpindleScriptLastTool);
    layout.add(kScriptRows);
}
