// Page 2 of the settings dialog, "Tool Parameters", upper half: the head's up/down control and one frame
// for each of the five tools, all from one template of 18 rows; the frames of the tools' intensity,
// pause, loading and scripts follow (settings_page_tool_control.cpp). The settings logic fills and reads
// every named widget; the builder only gives the limits and start values.
#include "dialogs/settings_form_rows.h"
#include "dialogs/settings_pages.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace settings_layout {
namespace form_rows {
namespace tool_frames {

// The frames of this half of the page, under the page's title.
constexpr DialogNode toolPageFrame(const char* name, const char* title) {
    // Expand is off here, so a frame keeps its height; withOwnName switches it on for tools 2 to
    // 5. The tool template passes an empty name, because the real one is also set there.
    return widgetRow(K::Frame, name).in("vbox3").pack(false, true).border(1).title(title);
}

// Three columns for label, field and unit. The number of rows has to be the highest row used plus
// one, which is why the tool frames with extra rows replace this node in kToolDifferences.
constexpr DialogNode frameTable(const char* key, const char* frame, int rows) {
    return widgetRow(K::Table).keyed(key).in(frame).cells(rows, 3).border(2);
}

// A row's group of widgets: in column 1, or spanning columns 1 and 2, filling its cell without growing it.
constexpr DialogNode groupBox(const char* key, const char* table, int row, int right = 2) {
    // The right edge is exclusive: in row 4 the default gives the cell edges 1, 2, 4, 5, which is
    // column 1 alone. Only rows without a widget in column 2 may pass 3, as the group would
    // otherwise lie over the unit label.
    return rowBox(key, table, row).attach(1, right, row, row + 1);
}

// An in-row label aligned right.
constexpr DialogNode rightLabel(const char* box, const char* text) {
    // The first number is the horizontal position, with 1 at the right end, and 0.5 centres the
    // text vertically. The label thus stands close to the field that follows it in the box.
    return boxLabel(box, text).align(1, 0.5);
}

// Starts with the page's root, "vbox3", into which the frames of both halves are packed, so this
// array goes in before the others. The unit of row 1 carries the expand option for the whole third
// column. Both delays reach 60000 ms, which is one minute, and the output number wraps, so a step
// up from 1023 leads to 0.
constexpr DialogNode kHeadRows[] = {
    pageRoot("vbox3", "Tool _Parameters", "label3"),
    pageTitle("vbox3", "Tool Parameters:").named("label35"),

    toolPageFrame("frame19", "Head Up/Down Control:"),
    frameTable("head_updown_table", "frame19", 4),
    rowLabel("head_updown_table", 0, "Status:"),
    groupBox("head_updown_status_box", "head_updown_table", 0, 3),
    boxCheck("head_active_checkbutton", "head_updown_status_box", "Active.")
        .tooltip("Enable head up/down capability."),
    rowLabel("head_updown_table", 1, "Up Delay:"),
    spinField("head_up_delay_spinbutton", "head_updown_table", 1, 100, 0, 60000, 0.1, 1, 1)
        .tooltip("Head up movement delay."),
    rowUnit("head_updown_table", 1, "ms").options(kExpandFill, 0),
    rowLabel("head_updown_table", 2, "Down Delay:"),
    spinField("head_down_delay_spinbutton", "head_updown_table", 2, 100, 0, 60000, 0.1, 1, 1)
        .tooltip("Head down movement delay."),
    rowUnit("head_updown_table", 2, "ms"),
    rowLabel("head_updown_table", 3, "Output #"),
    spinField("head_output_spinbutton", "head_updown_table", 3, 0, 0, 1023, 1, 1, 0)
        .wrap()
        .tooltip("Output used to control head up/down movement."),
};

// The three activation outputs, activation delays and deactivation delays of a tool are indexed 0 to 2
// in their names, under the labels "  1:" to "  3:".
constexpr DialogNode activateOutput(const char* name) {
    // The name passed in already holds the index of the output and still has %d for the tool: with
    // "tool%d_activate1_output_spinbutton" tool 3 gets "tool3_activate1_output_spinbutton", shown
    // under the label "  2:". The names count from 0 and the labels from 1.
    return boxSpin(name, "tool%d_outputs_box", 1, 0, 1023, 1, 1, 0).tooltip("Tool activate output number.");
}
constexpr DialogNode activateDelay(const char* name, double lower) {
    // The lower limit is a parameter because the second delay alone may be negative, down to -100
    // ms; the first and third start at 0. The upper limit of 600000 ms is ten minutes.
    return takingText(boxSpin(name, "tool%d_activate_delays_box", 50, lower, 600000, 1, 10, 1))
        .tooltip("Tool activate delay.");
}
constexpr DialogNode deactivateDelay(const char* name, double lower, double upper) {
    // Here the upper limit varies too: the second delay runs from -100 to 600000 ms, while the
    // first and third run from 0 to 60000. The start value is 50 ms for all three.
    return takingText(boxSpin(name, "tool%d_deactivate_delays_box", 50, lower, upper, 1, 10, 1))
        .tooltip("Tool deactivate delay.");
}
constexpr DialogNode radiusStartingAt(double value) {
    // Used twice, by the template with 0 and by tool 2's difference with 0.2. Going through one
    // function keeps the name, limits, step and tooltip of both equal.
    return boxSpin("tool%d_radius_spinbutton", "tool%d_compensation_box", value, 0, 10000, 0.1, 1, 4)
        .tooltip("Tool radius.");
}
constexpr DialogNode xOffsetStartingAt(double value) {
    // The template starts at 0 and tool 2 at -3, well inside the limits of 100000 either way. Only
    // the X offset needs this; the other offsets start at 0 for each tool.
    return boxSpin("tool%d_x_offset_spinbutton", "tool%d_offset_box", value, -100000, 100000, 1, 10, 4)
        .tooltip("Tool offset relative to the head.");
}
constexpr DialogNode readyStateCheck(const char* caption) {
    // Only the caption is a parameter, as tool 3 words it differently. The name and box stay the
    // same, so the settings logic finds the button in the same way for each tool.
    return boxCheck("tool%d_ready_input_state_checkbutton", "tool%d_ready_box", caption)
        .tooltip("Check Input Active State");
}
constexpr DialogNode forceBSpin(const char* tooltip) {
    // The tooltip is a parameter for tool 1, whose wording differs. The angle covers a full turn
    // either way, -360 to 360 degrees with two digits.
    return boxSpin("tool%d_force_b_spinbutton", "tool%d_ab_box", 0, -360, 360, 1, 10, 2)
        .pack(false, true)
        .tooltip(tooltip);
}
constexpr DialogNode accelerationLimit() {
    // Allows 0 to 1000 with three digits for tools 1 to 3. Tools 4 and 5 take this node and
    // replace its limits, digits and tooltip, so a change of name or box made here reaches them as
    // well.
    return boxSpin("tool%d_acc_limit_spinbutton", "tool%d_speed_box", 100, 0, 1000, 1, 10, 3)
        .tooltip("Acceleration limit while using this tool (if smaller than global dynamics setting).");
}

// Both the key of the table and the container its rows name. The number is filled in when a Family
// is added, so rows using it need one: for tool 4 it becomes "tool4_table".
constexpr const char* kToolTable = "tool%d_table";

// Rows 0 to 17, which every tool frame has; a frame's table has exactly the rows it uses.
constexpr DialogNode kToolRows[] = {
    toolPageFrame("", "Tool %d:").keyed("tool%d_frame"),
    frameTable(kToolTable, "tool%d_frame", 18),

    rowLabel(kToolTable, 0, "Status:"),
    groupBox("tool%d_status_box", kToolTable, 0, 3),
    boxCheck("tool%d_active_checkbutton", "tool%d_status_box", "Active.").tooltip("Enable tool %d"),
    widgetRow(K::Entry, "tool%d_caption_entry")
        .in("tool%d_status_box")
        .pack(true, true)
        .maxLength(255)
        .invisibleChar(0x2022)
        .tooltip("Tool Description"),

    rowLabel(kToolTable, 1, "Orientation:"),
    groupBox("tool%d_orientation_box", kToolTable, 1, 3),
    boxCheck("tool%d_tangent_checkbutton", "tool%d_orientation_box", "Rotate to Y/X Tangent. ")
        .tooltip("Enable tool rotation."),
    boxCheck("tool%d_symmetric_checkbutton", "tool%d_orientation_box", "Symmetric. ")
        .tooltip("Tool is symmetric (180deg = 360deg)"),
    boxCheck("tool%d_extleft_checkbutton", "tool%d_orientation_box", "Exterior Left. ")
        .tooltip("Exterior corners on left turns."),
    boxLabel("tool%d_orientation_box", "  Revert segments:"),
    boxSpin("tool%d_max_seg_revert_spinbutton", "tool%d_orientation_box", 0, 0, 100, 1, 0, 2)
        .pack(false, true)
        .tooltip("Revert line segments ending at internal corners up to this lenght. Segments longer than "
                 "this distance (mm) are not reverted. Used with tangential knife tools."),
    boxLabel("tool%d_orientation_box", " Orientation Offset:"),
    boxSpin("tool%d_c_offset_spinbutton", "tool%d_orientation_box", 0, -360, 360, 1, 10, 2)
        .pack(false, true)
        .tooltip("Tool orientation offset angle."),
    boxLabel("tool%d_orientation_box", "Deg"),

    rowLabel(kToolTable, 2, "Tool Compensation:"),
    groupBox("tool%d_compensation_box", kToolTable, 2),
    boxLabel("tool%d_compensation_box", " Radius="),
    radiusStartingAt(0),
    boxLabel("tool%d_compensation_box", " Start Overcut="),
    // The step is the float nearest 0.1, as the value was always stored.
    boxSpin("tool%d_start_ovc_spinbutton", "tool%d_compensation_box", 0, -10, 10000, 0.10000000149, 1, 4)
        .tooltip("Tool overcut at path start and corners."),
    boxLabel("tool%d_compensation_box", " End Overcut="),
    boxSpin("tool%d_end_ovc_spinbutton", "tool%d_compensation_box", 0, 0, 10000, 0.1, 1, 4)
        .tooltip("Tool overcut at path endings and corners."),
    rowUnit(kToolTable, 2, "units").keyed("tool%d_compensation_units"),

    rowLabel(kToolTable, 3, "Tool Offset:"),
    groupBox("tool%d_offset_box", kToolTable, 3),
    boxLabel("tool%d_offset_box", " X:").justify(GTK_JUSTIFY_CENTER),
    xOffsetStartingAt(0),
    boxLabel("tool%d_offset_box", " Y:").justify(GTK_JUSTIFY_CENTER),
    boxSpin("tool%d_y_offset_spinbutton", "tool%d_offset_box", 0, -100000, 100000, 1, 10, 4)
        .tooltip("Tool offset relative to the head."),
    boxLabel("tool%d_offset_box", " Z:").justify(GTK_JUSTIFY_CENTER),
    boxSpin("tool%d_z_offset_spinbutton", "tool%d_offset_box", 0, -100000, 100000, 1, 10, 4)
        .tooltip("Tool offset relative to the head."),
    boxLabel("tool%d_offset_box", " Tang:").justify(GTK_JUSTIFY_CENTER),
    boxSpin("tool%d_tang_offset_spinbutton", "tool%d_offset_box", 0, -500, 500, 0.1, 1, 4)
        .tooltip("Tool offset relative to rotation center - tangent to trajectory."),
    boxLabel("tool%d_offset_box", " Norm:").justify(GTK_JUSTIFY_CENTER),
    boxSpin("tool%d_normal_offset_spinbutton", "tool%d_offset_box", 0, -500, 500, 0.1, 1, 4)
        .tooltip("Tool offset relative to rotation center - normal to the trajectory."),
    rowUnit(kToolTable, 3, "units").keyed("tool%d_offset_units"),

    rowLabel(kToolTable, 4, "N Activate Outputs:"),
    groupBox("tool%d_n_outputs_box", kToolTable, 4),
    boxSpin("tool%d_n_outputs_spinbutton", "tool%d_n_outputs_box", 1, 0, 3, 1, 1, 0)
        .tooltip("Number of outputs needed to activate tool."),
    rightLabel("tool%d_n_outputs_box", " Activate Move Radius:"),
    boxSpin("tool%d_activate_move_radius_spinbutton", "tool%d_n_outputs_box", 0, 0, 100, 0.1, 1, 2)
        .tooltip("Move in circles while activating outputs 2 and 3."),

    rowLabel(kToolTable, 5, "Activate Outputs #"),
    groupBox("tool%d_outputs_box", kToolTable, 5),
    boxLabel("tool%d_outputs_box", "  1:"),
    activateOutput("tool%d_activate0_output_spinbutton"),
    boxLabel("tool%d_outputs_box", "  2:"),
    activateOutput("tool%d_activate1_output_spinbutton"),
    boxLabel("tool%d_outputs_box", "  3:"),
    activateOutput("tool%d_activate2_output_spinbutton"),

    rowLabel(kToolTable, 6, "Activate Delays:"),
    groupBox("tool%d_activate_delays_box", kToolTable, 6),
    boxLabel("tool%d_activate_delays_box", "  1:"),
    activateDelay("tool%d_activate0_delay_spinbutton", 0),
    boxLabel("tool%d_activate_delays_box", "  2:"),
    activateDelay("tool%d_activate1_delay_spinbutton", -100),
    boxLabel("tool%d_activate_delays_box", "  3:"),
    activateDelay("tool%d_activate2_delay_spinbutton", 0),
    rowUnit(kToolTable, 6, "ms"),

    rowLabel(kToolTable, 7, "Deactivate Delays:"),
    groupBox("tool%d_deactivate_delays_box", kToolTable, 7),
    boxLabel("tool%d_deactivate_delays_box", "  1:"),
    deactivateDelay("tool%d_deactivate0_delay_spinbutton", 0, 60000),
    boxLabel("tool%d_deactivate_delays_box", "  2:"),
    deactivateDelay("tool%d_deactivate1_delay_spinbutton", -100, 600000),
    boxLabel("tool%d_deactivate_delays_box", "  3:"),
    deactivateDelay("tool%d_deactivate2_delay_spinbutton", 0, 60000),
    rowUnit(kToolTable, 7, "ms"),

    rowLabel(kToolTable, 8, "Ready Input:"),
    groupBox("tool%d_ready_box", kToolTable, 8),
    boxSpin("tool%d_ready_input_spinbutton", "tool%d_ready_box", 1, 0, 1023, 1, 1, 0)
        .pack(false, true)
        .tooltip("Check Input until tool is ready."),
    readyStateCheck("Ready Input Active High"),
    rowBox("tool%d_enable_ready_box", kToolTable, 8).attach(2, 3, 8, 9),
    boxCheck("tool%d_enable_ready_input_checkbutton", "tool%d_enable_ready_box", "Enable ready Input.")
        .tooltip("Tool waits for an input to check when the tool is ready."),

    rowLabel(kToolTable, 9, "Start/Stop Output #"),
    spinField("tool%d_start_output_spinbutton", kToolTable, 9, 2, 0, 1023, 1, 1, 0)
        .tooltip("Start/stop spindle motor output number."),
    rowBox("tool%d_enable_start_box", kToolTable, 9).attach(2, 3, 9, 10),
    boxCheck("tool%d_enable_start_checkbutton", "tool%d_enable_start_box", "Enable spindle Start/Stop.")
        .tooltip("This tool has a spindle/motor."),

    rowLabel(kToolTable, 10, "Spindle Delays:"),
    groupBox("tool%d_spindle_delays_box", kToolTable, 10),
    boxLabel("tool%d_spindle_delays_box", " Start:").justify(GTK_JUSTIFY_CENTER),
    takingText(boxSpin("tool%d_start_delay_spinbutton", "tool%d_spindle_delays_box", 100, 0, 60000, 1, 10, 1))
        .tooltip("Start motor delay."),
    boxLabel("tool%d_spindle_delays_box", " Stop:").justify(GTK_JUSTIFY_CENTER),
    takingText(boxSpin("tool%d_stop_delay_spinbutton", "tool%d_spindle_delays_box", 100, 0, 60000, 1, 10, 1))
        .tooltip("Stop motor delay."),
    rowUnit(kToolTable, 10, "ms"),

    leftJustified(rowLabel(kToolTable, 11, "Sp.Speed / Intensity:")),
    takingText(spinField("tool%d_spindle_speed_spinbutton", kToolTable, 11, 0, 0, 60000, 1, 10, 1))
        .tooltip("Spindle speed or tool intensity (power)."),
    widgetRow(K::CheckButton, "tool%d_force_spindle_checkbutton")
        .in(kToolTable)
        .attach(2, 3, 11, 12)
        .options(GTK_FILL, 0)
        .text("Force spindle speed / tool intensity")
        .tooltip("Force a spindle speed when tool is selected."),

    rowLabel(kToolTable, 12, "Speed Limit:"),
    groupBox("tool%d_speed_box", kToolTable, 12),
    boxSpin("tool%d_speed_limit_spinbutton", "tool%d_speed_box", 100, 0, 1000, 1, 10, 3)
        .tooltip("Speed limit while using this tool (if smaller than global dynamics setting)."),
    boxLabel("tool%d_speed_box", "m/min").align(0, 0.5).justify(GTK_JUSTIFY_CENTER),
    rightLabel("tool%d_speed_box", " Acceleration Limit:").justify(GTK_JUSTIFY_CENTER),
    accelerationLimit(),
    rowUnit(kToolTable, 12, "m/s2"),

    leftJustified(rowLabel(kToolTable, 13, "Z Control:")),
    groupBox("tool%d_z_control_box", kToolTable, 13),
    boxCheck("tool%d_enable_z_checkbutton", "tool%d_z_control_box", "Enable Z Control.")
        .tooltip("Use Z Axis to enable/disable tool."),
    boxCheck("tool%d_limit_z_entry_speed_checkbutton", "tool%d_z_control_box", "Limit Z Entry Speed.")
        .tooltip("Limit Z speed while entering material."),

    leftJustified(rowLabel(kToolTable, 14, "Z Coordinates:")),
    groupBox("tool%d_z_box", kToolTable, 14),
    boxLabel("tool%d_z_box", "Tool up Z:"),
    boxSpin("tool%d_up_z_spinbutton", "tool%d_z_box", 0, -100000, 100000, 1, 10, 4)
        .tooltip("Z coordinate when tool is up."),
    boxLabel("tool%d_z_box", "Approach Z:"),
    boxSpin("tool%d_appr_z_spinbutton", "tool%d_z_box", 0, -100000, 100000, 1, 10, 4)
        .tooltip("Tool approach Z coordinate."),
    boxLabel("tool%d_z_box", "Tool Down Z:"),
    boxSpin("tool%d_down_z_spinbutton", "tool%d_z_box", 0, -100000, 100000, 1, 10, 4)
        .tooltip("Z coordinate when tool is down."),
    rowUnit(kToolTable, 14, "units").keyed("tool%d_z_units"),

    leftJustified(rowLabel(kToolTable, 15, "Z Speeds:")),
    groupBox("tool%d_z_speed_box", kToolTable, 15),
    boxLabel("tool%d_z_speed_box", "Up Speed:"),
    boxSpin("tool%d_up_speed_spinbutton", "tool%d_z_speed_box", 1, 0, 200, 1, 10, 3)
        .tooltip("Speed of move up."),
    boxLabel("tool%d_z_speed_box", "Appr. Speed:"),
    boxSpin("tool%d_appr_speed_spinbutton", "tool%d_z_speed_box", 1, 0, 200, 1, 10, 3)
        .tooltip("Speed of move from up to approach."),
    boxLabel("tool%d_z_speed_box", "Down Speed:"),
    boxSpin("tool%d_down_speed_spinbutton", "tool%d_z_speed_box", 1, 0, 200, 1, 10, 3)
        .tooltip("Speed of move from approach to down."),
    leftJustified(rowUnit(kToolTable, 15, "m/min")),

    leftJustified(rowLabel(kToolTable, 16, "Approach Delay:")),
    takingText(spinField("tool%d_appr_delay_spinbutton", kToolTable, 16, 0, 0, 60000, 1, 10, 1))
        .tooltip("Time machine stays at approach position."),
    rowUnit(kToolTable, 16, "ms"),

    leftJustified(rowLabel(kToolTable, 17, "A&B Axies:")),
    groupBox("tool%d_ab_box", kToolTable, 17),
    boxCheck("tool%d_force_ab_checkbutton", "tool%d_ab_box",
             "Force A&B Values during PLT/DXF/XML/Mintrac programs")
        .pack(true, false)
        .tooltip("Force A and B axis on PLT/DXF/XML/Mintrac jobs."),
    rightLabel("tool%d_ab_box", " A:"),
    boxSpin("tool%d_force_a_spinbutton", "tool%d_ab_box", 0, -360, 360, 1, 10, 2)
        .pack(false, true)
        .tooltip("Angle on Axis A."),
    rightLabel("tool%d_ab_box", " B:"),
    forceBSpin("Angle on Axis B."),
    leftJustified(rowUnit(kToolTable, 17, "Deg")),
};

// Where one tool's frame departs from the template. Tool 2 starts with values of its own; tools 4 and 5
// limit acceleration up to 60000 with one digit.
constexpr FamilyDifference kToolDifferences[] = {
    {1, 1, frameTable(kToolTable, "tool%d_frame", 21)},
    {3, 5, frameTable(kToolTable, "tool%d_frame", 19)},
    {2, 2, radiusStartingAt(0.2)},
    {2, 2, xOffsetStartingAt(-3)},
    {2, 2, activateOutput("tool%d_activate0_output_spinbutton").adjust(0, 0, 1023, 1, 1)},
    {4, 5,
     takingText(accelerationLimit().adjust(100, 0, 60000, 1, 10).digits(1))
         .tooltip("Acceleration limit for this tool.")},
    {3, 3, readyStateCheck("Ready Input Active State")},
    {4, 5, groupBox("tool%d_ready_box", kToolTable, 8).options(GTK_FILL, kExpandFill)},
    {2, 3, groupBox("tool%d_ab_box", kToolTable, 17).options(GTK_FILL, kExpandFill)},
    {1, 1, forceBSpin("Angle on B axis.")},
};

// The names of a tool frame that follow no rule of the tool's number: the frames and their unit labels
// were numbered in the order they were first drawn. The first frame alone keeps its height.
struct ToolFrameNames {
    // The widget's name. The frame's rows don't use it as their container; they go by the key
    // "tool%d_frame", so a change here leaves the layout of the rows alone.
    const char* frame;
    // Becomes the expand argument of pack(), in place of the false that toolPageFrame sets.
    bool expand;
    // Name of the label that shows the unit of the radius and overcuts.
    const char* compensationUnits;  // row 2
    const char* offsetUnits;        // row 3
    // Name of the unit label for the up, approach and down coordinates.
    const char* zUnits;             // row 14
};
// Indexed by tool number minus one, so the order of the entries matters. The numbers look regular
// but aren't: the Z labels of tools 2 to 5 are 32 plus the tool's number, 34 to 37, while tool 1
// has 38, and its frame is 1 where the others run from 32 to 35.
constexpr ToolFrameNames kToolFrameNames[] = {
    {"frame1", false, "units13_label", "units14_label", "units38_label"},
    {"frame32", true, "units15_label", "units16_label", "units34_label"},
    {"frame33", true, "units17_label", "units18_label", "units35_label"},
    {"frame34", true, "units19_label", "units20_label", "units36_label"},
    {"frame35", true, "units21_label", "units22_label", "units37_label"},
};

// Compares the text, since equal string literals need not share an address. It is called for
// template rows with and without a key of their own, and strcmp needs a real string each time, so
// a row's key must never be null.
bool isKeyed(const DialogNode& row, const char* key) {
    return std::strcmp(row.key, key) == 0;
}

// Has to see the rows before the tool's number is filled in, because it looks for the keys with %d
// still in them. It returns a node by value and leaves the shared template unchanged for the next
// tool.
DialogNode withOwnName(const DialogNode& row, const ToolFrameNames& own) {
    // Two things change for the frame, its name and whether it expands. For tool 2 that gives
    // "frame32" with expand on; for tool 1 "frame1" with expand off.
    if (isKeyed(row, "tool%d_frame")) {
        return row.named(own.frame).pack(own.expand, true);
    }
    // The unit labels are found by key because the template gives them no name; these keys must
    // stay spelled as in kToolRows, or the label would silently go without its name.
    if (isKeyed(row, "tool%d_compensation_units")) {
        return row.named(own.compensationUnits);
    }
    if (isKeyed(row, "tool%d_offset_units")) {
        return row.named(own.offsetUnits);
    }
    // Rows that match none of the four keys, which is nearly the whole template, pass through as
    // they are.
    return isKeyed(row, "tool%d_z_units") ? row.named(own.zUnits) : row;
}

void addToolFrame(DialogLayout& layout, int tool) {
    // Sized from the template, so rows can be added to kToolRows without a change here.
    DialogNode rows[std::size(kToolRows)];
    // The tool must be from 1 to 5: the number less one is used as an index into kToolFrameNames
    // with no check, so 0 or 6 would read outside the array. A sixth tool needs a record there
    // first.
    std::transform(std::begin(kToolRows), std::end(kToolRows), rows,
                   [&](const DialogNode& row) { return withOwnName(row, kToolFrameNames[tool - 1]); });
    // A family of one, which fills in this tool's number alone. The whole list of differences is
    // passed each time and the ranges in it select: for tool 4 these are the table of 19 rows, the
    // acceleration limit up to 60000 and the options of the ready box.
    layout.add(rows, Family{tool, tool}, kToolDifferences);
}

// Tool 1's dynamic Z pressure, below a separator.
constexpr DialogNode kZPressureRows[] = {
    widgetRow(K::HSeparator).in("tool1_table").attach(0, 3, 18, 19).options(GTK_FILL, kExpandFill),
    leftJustified(rowLabel("tool1_table", 19, "Dynamic Z Pressure:")),
    groupBox("tool1_z_pressure_box", "tool1_table", 19),
    boxCheck("tool1_enable_z_pressure_checkbutton", "tool1_z_pressure_box",
             "Enable Dynamic Z Pressure interpolation. ")
        .tooltip("Increase Z pressure according to linear speed."),
    leftJustified(rowLabel("tool1_table", 20, "Pressure Travel Range:")),
    spinField("tool1_z_pressure_range_spinbutton", "tool1_table", 20, 0, 0, 2, 1, 0, 4)
        .tooltip("Maximum Z pressure travel range."),
    rowUnit("tool1_table", 20, "units").named("units50_label"),
};

// Tool 3's oblique entry.
constexpr DialogNode kEntryAngleRows[] = {
    leftJustified(rowLabel("tool3_table", 18, "Entry/Exit angle:")),
    spinField("tool3_entry_angle_spinbutton", "tool3_table", 18, 0, -60, 60, 0.1, 1, 1)
        .tooltip("Entry/exit angle with vertical, used for oblique tools."),
    leftJustified(rowUnit("tool3_table", 18, "Deg")),
};

// Tools 4 and 5 can run on the second head.
constexpr DialogNode kSecondHeadRows[] = {
    leftJustified(rowLabel(kToolTable, 18, "Second Head:")),
    groupBox("tool%d_second_head_box", kToolTable, 18),
    boxCheck("tool%d_use_2nd_head_checkbutton", "tool%d_second_head_box", "Use second head X2/Y2/Z2/C2 Axis"),
    boxCheck("tool%d_use_both_heads_checkbutton", "tool%d_second_head_box", "Use both heads simultaneously"),
};

}  // namespace tool_frames
}  // namespace form_rows
}  // namespace settings_layout

// Builds both halves of the page. The sequence is the order of the frames on the page, and each
// tool's extra rows come straight after the frame whose table they name.
void addToolParametersPage(DialogLayout& layout) {
    using namespace settings_layout::form_rows::tool_frames;
    // Goes first because it brings in "vbox3", the container of the frames that follow.
    layout.add(kHeadRows);
    addToolFrame(layout, 1);
    // Uses rows 18 to 20 of "tool1_table", which exist because tool 1's difference raises the
    // table from 18 rows to 21. The names are written out for tool 1, so no Family is passed.
    layout.add(kZPressureRows);
    // Tool 2 adds no rows, so its table keeps the template's 18.
    addToolFrame(layout, 2);
    addToolFrame(layout, 3);
    // Fills row 18, the one row tool 3's table has beyond the template.
    layout.add(kEntryAngleRows);
    // One tool at a time, since addToolFrame also has to pick the tool's own names. Each pass adds
    // a frame and then row 18 of the same table.
    for (int tool : {4, 5}) {
        addToolFrame(layout, tool);
        // The rows still hold %d in their names and container, so they need the same one-tool
        // family as the frame: in the pass for tool 5 they go into "tool5_table".
        layout.add(kSecondHeadRows, Family{tool, tool});
    }
    // Comes last, so that the intensity, pause, loading and script frames stand below the five
    // tools in the same box.
    addToolControlFrames(layout);
}
