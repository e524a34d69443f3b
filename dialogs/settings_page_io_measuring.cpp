// Page 5 of the settings dialog, "Input / Output", frames 8 to 13: automatic tool length, tool radius
// and material thickness measuring, material detection from the jog dialog, the measuring set-up script
// and the vacuum areas.
#include "dialogs/settings_io_rows.h"
#include "dialogs/settings_pages.h"

#include <cstddef>

namespace settings_layout::io_page {
namespace {

// A function cannot return a plain array, so measuringRows returns this wrapper instead. The row
// count is part of the type, which lets the whole block be worked out at compile time and then
// handed to the layout as an ordinary array.
template <std::size_t N>
struct RowBlock {
    // Exactly N nodes, and N is written out by hand where the block is returned. A row too many
    // does not compile, so a row added to the list means raising the number there and at the three
    // constants that hold a block.
    DialogNode rows[N];
};

// A sensor's input or output number.
constexpr DialogNode sensorNumber(const char* name, const char* tooltip) {
    // Serves inputs and outputs alike, both numbered from 0 to 1000. The jog detection output
    // widens the range to -1 with its own adjust() call, because there -1 means disabled.
    return spinRow(name, 1, 0, 1000, 1, 10, 0).tooltip(tooltip);
}
// In metres per minute with two decimals, up to 10. The %s is replaced by a frame's prefix; the
// jog detection frame is not built by prefix, so it gives its copy a full name and lowers the
// upper limit to 5.
constexpr DialogNode kAdvanceSpeed =
    spinRow("%s_speed_spinbutton", 1, 0, 10, 1, 1, 2).numeric().tooltip("Measure advance speed.");
// In milliseconds, so the upper limit of 100000 is 100 seconds. The jog detection frame reuses it
// under a full name, with the same limits and tooltip.
constexpr DialogNode kSensorDelay = spinRow("%s_ready_delay_spinbutton", 0, 0, 100000, 1, 1, 0)
                                        .numeric()
                                        .tooltip("Delay after enabling sensor.");

// The X, Y and Z of a position, or the A, B and C of a start angle, in a box of fields.
constexpr DialogNode coordinate(const char* name, const char* box, const char* tooltip) {
    // The limits come from coordinateSpin. A caller that needs another start value chains adjust()
    // afterwards and must then restate the limits and steps too, as the start Y of the shared rows
    // does.
    return boxField(coordinateSpin(name), box).tooltip(tooltip);
}
// The range is symmetric around zero. A and B are given 360000, which is a thousand turns either
// way, while C is given 360, a single turn.
constexpr DialogNode angle(const char* name, double limit, const char* tooltip) {
    // The box is fixed and contains %s, so this helper works just in rows that are added with a
    // prefix; in a plain list the box name would not be filled in.
    return boxField(spinRow(name, 0, -limit, limit, 1, 1, 2).numeric(), "io_%s_start_abc_box")
        .tooltip(tooltip);
}

// The rows the three measuring frames share, named after the frame's prefix ("%s"): the working-mode
// label over the frame's mode rows, the start position, and from tailRow on the advance speed and the
// sensor's output and inputs.
constexpr RowBlock<35> measuringRows(int modeRows, const char* startText, double startY, const char* unit,
                                     int tailRow) {
    // The 35 rows are 18 up to the "Deg." label and 17 from the advance speed on. Start position
    // and angles are fixed to table rows 4 and 5, so a frame has the rows below modeRows and those
    // from 6 to tailRow - 1 for itself. The tail takes six rows: with tailRow 7 they are 7 to 12,
    // with 9 they are 9 to 14. The table must have at least tailRow + 6 rows, and a frame's own
    // rows must stay out of that span, or widgets would share a cell.
    return {{
        inCell(widgetRow(K::Label).text("Working Mode:"), "io_%s_table", 0, 1, 0)
            .attach(0, 1, 0, modeRows)
            .align(1, 0),
        labelAt("io_%s_table", 0, 4, startText).attach(0, 1, 4, 6),
        boxAt("io_%s_start_xyz_box", "io_%s_table", 1, 2, 4).options(GTK_FILL, GTK_FILL),
        boxLabel("io_%s_start_xyz_box", " X:"),
        coordinate("%s_start_x_spinbutton", "io_%s_start_xyz_box", "Start X"),
        boxLabel("io_%s_start_xyz_box", " Y:"),
        coordinate("%s_start_y_spinbutton", "io_%s_start_xyz_box", "Start Y")
            .adjust(startY, -1000000, 1000000, 1, 1),
        boxLabel("io_%s_start_xyz_box", " Z:"),
        coordinate("%s_start_z_spinbutton", "io_%s_start_xyz_box", "Start Z"),
        unitAt(unit, "io_%s_table", 4),
        boxAt("io_%s_start_abc_box", "io_%s_table", 1, 2, 5),
        boxLabel("io_%s_start_abc_box", " A:"),
        angle("%s_start_a_spinbutton", 360000, "Start A"),
        boxLabel("io_%s_start_abc_box", " B:"),
        angle("%s_start_b_spinbutton", 360000, "Start B"),
        boxLabel("io_%s_start_abc_box", " C:"),
        angle("%s_start_c_spinbutton", 360, "Start C"),
        leftLabelAt("io_%s_table", 2, 5, "Deg."),

        labelAt("io_%s_table", 0, tailRow, "Advance Speed:"),
        inCell(kAdvanceSpeed, "io_%s_table", 1, 2, tailRow),
        leftLabelAt("io_%s_table", 2, tailRow, "m/min"),
        labelAt("io_%s_table", 0, tailRow + 1, "Enable Sensor Output:"),
        inCell(sensorNumber("%s_enable_output_spinbutton", "Output used to enable sensor (if necessary)."),
               "io_%s_table", 1, 2, tailRow + 1),
        inCell(checkRow("%s_enable_output_active_checkbutton", "Active"), "io_%s_table", 2, 3, tailRow + 1),
        labelAt("io_%s_table", 0, tailRow + 2, "Sensor Ready Delay:"),
        inCell(kSensorDelay, "io_%s_table", 1, 2, tailRow + 2),
        leftLabelAt("io_%s_table", 2, tailRow + 2, "ms"),
        labelAt("io_%s_table", 0, tailRow + 3, "Sensor Ready Input:"),
        inCell(sensorNumber("%s_ready_input_spinbutton",
                            "Input used to check if sensor is ready (if necessary)."),
               "io_%s_table", 1, 2, tailRow + 3),
        inCell(checkRow("%s_ready_input_active_checkbutton", "Active"), "io_%s_table", 2, 3, tailRow + 3),
        labelAt("io_%s_table", 0, tailRow + 4, "Sensor Approach Input:"),
        inCell(sensorNumber("%s_approach_input_spinbutton", "Approach sensor input (if necessary)."),
               "io_%s_table", 1, 2, tailRow + 4),
        inCell(checkRow("%s_approach_input_active_checkbutton", "Active"), "io_%s_table", 2, 3, tailRow + 4),
        labelAt("io_%s_table", 0, tailRow + 5, "Fine Tune Sensor Input:"),
        inCell(sensorNumber("%s_finetune_input_spinbutton", "Final / Fine-tune sensor input."), "io_%s_table",
               1, 2, tailRow + 5),
    }};
}

// A measuring frame and its table of rows rows.
constexpr DialogNode measuringFrame(const char* key, const char* title) {
    // The key is passed whole and not built from the prefix, so it is written again, unchanged,
    // where the table is put into the frame.
    return pageFrame(kIoPage, title).keyed(key).border(2);
}
// The key must be "io_" plus the prefix plus "_table", since the shared rows look for their table
// under io_%s_table.
constexpr DialogNode measuringTable(const char* key, const char* frame, int rows) {
    // Three columns: caption, field, and unit or active level.
    return widgetRow(K::Table).keyed(key).in(frame).cells(rows, 3).tableSpacing(2, 1);
}
// A mode check button alone in its cell, from column 1 to right.
constexpr DialogNode modeCheck(const char* name, const char* caption, const char* table, int row,
                               int right = 3) {
    // The end column is exclusive, so the default 3 covers columns 1 and 2. Passing 2 leaves
    // column 2 free, which the tool length frame uses in row 3 for the spindle number beside its
    // check.
    return inCell(checkRow(name, caption), table, 1, right, row);
}

// A list of one prefix. It turns %s_start_x_spinbutton into toolmeasuring_start_x_spinbutton and
// io_%s_table into io_toolmeasuring_table, so it has to agree with the names spelled out in the
// frame's own rows.
constexpr const char* kToolLength[] = {"toolmeasuring"};
// Four mode rows, 0 to 3, and a tail from row 7 leave row 6 for the sensor's Z position. The start
// Y begins at -1, not 0.
constexpr RowBlock<35> kToolLengthCommon = measuringRows(4, "Start Position:", -1, "units45_label", 7);
// Fills the rows the shared block leaves open: 0 to 3 for the modes, 6 for the sensor and 13 for
// the warning. The tail ends at row 12, so the warning is the fourteenth row and the table has 14.
// The spindle number goes from 0 to 5, where 0 has a meaning of its own, given in the tooltip, and
// must not be taken for an unset value.
constexpr DialogNode kToolLengthRows[] = {
    measuringFrame("io_toolmeasuring_frame", "Tool Lenght Measuring:").pack(false, true, 3),
    measuringTable("io_toolmeasuring_table", "io_toolmeasuring_frame", 14),
    modeCheck("toolmeasuring_enable_checkbutton", "Enable Automatic Tool Length Measuring",
              "io_toolmeasuring_table", 0)
        .tooltip("Enable automatic Tool Length measuring procedure."),
    boxAt("io_toolmeasuring_when_box", "io_toolmeasuring_table", 1, 3, 1).options(GTK_FILL, GTK_FILL),
    checkRow("toolmeasuring_before_start_checkbutton", "Always measure Tool lenght before program start")
        .in("io_toolmeasuring_when_box"),
    checkRow("toolmeasuring_on_finish_checkbutton", "Always measure Tool lenght on program finish")
        .in("io_toolmeasuring_when_box")
        .tooltip("Allways perform auto tool lenght measuring after executing programs."),
    modeCheck("toolmeasuring_upload_checkbutton", "Upload Tool Length to QorProd Server",
              "io_toolmeasuring_table", 2)
        .tooltip("Upload measured tool lenght to QorProd Server."),
    modeCheck("toolmeasuring_define_offset_checkbutton",
              "Define selected tool's Z offset based on measured tool length", "io_toolmeasuring_table", 3, 2)
        .tooltip("Change selected tool's Z offset using the measured value."),
    inCell(spinRow("toolmeasuring_spindle_nr_spinbutton", 1, 0, 5, 1, 1, 0).numeric(),
           "io_toolmeasuring_table", 2, 3, 3)
        .tooltip("Tool Spindle number (default = 1) (multiple spindles: 0 = ask spindle tool nr)"),
    labelAt("io_toolmeasuring_table", 0, 6, "Sensor Z Position:"),
    inCell(coordinateSpin("toolmeasuring_sensor_z_spinbutton"), "io_toolmeasuring_table", 1, 2, 6)
        .tooltip("Sensor Final (fine tune) Z Position."),
    unitAt("units46_label", "io_toolmeasuring_table", 6),
    labelAt("io_toolmeasuring_table", 0, 13, "Warning if measure changed by:"),
    // No step increment: the arrows leave the value as it is, only the page keys move it.
    inCell(spinRow("toolmeasuring_warning_diff_spinbutton", 0, 0, 100, 0, 1, 5).numeric(),
           "io_toolmeasuring_table", 1, 2, 13)
        .options(kExpandFill, 0)
        .tooltip("Show warning if measured value changed by more than this value"),
    leftLabelAt("io_toolmeasuring_table", 2, 13, "mm\t"),
};

// Contains an underscore, so the resulting names read radius_measuring_..., unlike the prefixes of
// the other two measuring frames. Lookups have to use this exact spelling.
constexpr const char* kToolRadius[] = {"radius_measuring"};
// Laid out as for tool length, with the same start Y of -1, but with a unit label of its own,
// because a widget name can stand for one label alone.
constexpr RowBlock<35> kToolRadiusCommon = measuringRows(4, "Start Position:", -1, "units51_label", 7);
// There is no warning row here, so the table ends with the shared tail at row 12 and has 13 rows.
// Row 6 holds X and Y of the sensor in one box instead of a single Z field.
constexpr DialogNode kToolRadiusRows[] = {
    // Its title is made with a mnemonic though it has no letter to underline.
    measuringFrame("io_radius_measuring_frame", "Tool Radius Measuring:").titleMnemonic(),
    measuringTable("io_radius_measuring_table", "io_radius_measuring_frame", 13),
    modeCheck("radius_measuring_enable_checkbutton", "Enable Automatic Tool Radius Measuring",
              "io_radius_measuring_table", 0)
        .tooltip("Enable automatic Tool Radius measuring procedure."),
    modeCheck("radius_measuring_on_finish_checkbutton", "Always measure Tool Radius on program finish",
              "io_radius_measuring_table", 1)
        .tooltip("Allways perform auto tool radius measuring after executing programs."),
    modeCheck("radius_measuring_upload_checkbutton", "Upload Tool Radius to QorProd Server",
              "io_radius_measuring_table", 2)
        .tooltip("Upload measured tool radius to QorProd Server."),
    modeCheck("radius_measuring_define_offset_checkbutton",
              "Define selected tool's compensation based on measured tool Radius",
              "io_radius_measuring_table", 3),
    labelAt("io_radius_measuring_table", 0, 6, "Sensor Position:"),
    boxAt("io_radius_sensor_box", "io_radius_measuring_table", 1, 2, 6).options(GTK_FILL, GTK_FILL),
    boxLabel("io_radius_sensor_box", " X:"),
    boxField(coordinateSpin("radius_measuring_sensor_x_spinbutton"), "io_radius_sensor_box"),
    boxLabel("io_radius_sensor_box", " Y:"),
    boxField(coordinateSpin("radius_measuring_sensor_y_spinbutton"), "io_radius_sensor_box"),
    unitAt("units52_label", "io_radius_measuring_table", 6),
};

// The thickness frame has two position rows more, so its shared rows from the advance speed on stand
// two rows lower, and its working mode spans only the three rows beside its checks.
constexpr const char* kThickness[] = {"thickmeasuring"};
// The tail begins at 9 because rows 6 to 8 belong to this frame: the table-top start position, the
// sensor's Z on the table and the sensor offset. The start Y is 0 here.
constexpr RowBlock<35> kThicknessCommon =
    measuringRows(3, "Measure Material Start Position:", 0, "units47_label", 9);
// With the tail at rows 9 to 14 the table needs 15. The fourth check, which detects the table top,
// is in row 3, below the cell of the "Working Mode:" caption that ends with row 2. The X, Y and Z
// fields of the table top have names of their own, thickmeasuring_detect_top_..., so they do not
// clash with the start position fields made from the prefix.
constexpr DialogNode kThicknessRows[] = {
    measuringFrame("io_thickmeasuring_frame", "Material Thickness Measuring:"),
    measuringTable("io_thickmeasuring_table", "io_thickmeasuring_frame", 15),
    modeCheck("thickmeasuring_enable_checkbutton", "Enable Automatic Material Thickness Measuring",
              "io_thickmeasuring_table", 0)
        .tooltip("Enable automatic Material Thickness measuring procedure."),
    modeCheck("thickmeasuring_upload_checkbutton", "Upload Material Thickness to QorProd Server",
              "io_thickmeasuring_table", 1)
        .tooltip("Upload measured material thickness to QorProd Server."),
    modeCheck("thickmeasuring_reload_checkbutton", "Auto-realod Job from QorProd Server",
              "io_thickmeasuring_table", 2, 2)
        .tooltip("Reload job from QorProd Server after measuring."),
    modeCheck("thickmeasuring_detect_top_checkbutton", "Detect table top Z position.",
              "io_thickmeasuring_table", 3, 2)
        .tooltip("Also measure table top Z position."),
    labelAt("io_thickmeasuring_table", 0, 6, "Detect Table Top Start Position:"),
    boxAt("io_thick_top_box", "io_thickmeasuring_table", 1, 2, 6).options(GTK_FILL, GTK_FILL),
    boxLabel("io_thick_top_box", " X:"),
    coordinate("thickmeasuring_detect_top_x_spinbutton", "io_thick_top_box", "Start X"),
    boxLabel("io_thick_top_box", " Y:"),
    coordinate("thickmeasuring_detect_top_y_spinbutton", "io_thick_top_box", "Start Y"),
    boxLabel("io_thick_top_box", " Z:"),
    coordinate("thickmeasuring_detect_top_z_spinbutton", "io_thick_top_box", "Start Z"),
    unitAt("units48_label", "io_thickmeasuring_table", 6),
    labelAt("io_thickmeasuring_table", 0, 7, "Sensor on Table Z Position:"),
    inCell(coordinateSpin("thickmeasuring_sensor_z_spinbutton"), "io_thickmeasuring_table", 1, 2, 7)
        .tooltip("Sensor Final (fine tune) Z Position."),
    unitAt("units49_label", "io_thickmeasuring_table", 7),
    labelAt("io_thickmeasuring_table", 0, 8, "Sensor Offset:"),
    boxAt("io_thick_offset_box", "io_thickmeasuring_table", 1, 2, 8).options(GTK_FILL, GTK_FILL),
    boxLabel("io_thick_offset_box", " X:"),
    coordinate("thickmeasuring_sensor_xoff_spinbutton", "io_thick_offset_box", "X Offset"),
    boxLabel("io_thick_offset_box", " Y:"),
    coordinate("thickmeasuring_sensor_yoff_spinbutton", "io_thick_offset_box", "Y Offset"),
    unitAt("units53_label", "io_thickmeasuring_table", 8),
};

// A field of the material detection frame: column 1, x expand.
constexpr DialogNode detectionField(const DialogNode& field, int row) {
    // Sets the cell options after placing the field, so they replace whatever inCell gave it. The
    // field arrives by reference and is not changed; the result is a new node to which a caller
    // can still add a tooltip.
    return inCell(field, "io_detection_table", 1, 2, row).options(kExpandFill, 0);
}
// This list is added without a prefix, so no %s may remain in it: the borrowed delay and speed
// fields are given full names for that reason. Two values switch something off, tool 0 for none
// and output -1 for disabled, and both need their range to reach that low. The script entry is 60
// characters wide but takes 80, so a longer name scrolls inside it.
constexpr DialogNode kDetectionAndScriptRows[] = {
    pageFrame(kIoPage, "Jog: Automatic material detection (Auto G54 Z Origin)")
        .keyed("io_detection_frame")
        .border(2)
        .pack(false, false)
        .titleMarkup(),
    frameIndent("io_detection_alignment", "io_detection_frame"),
    widgetRow(K::Table).keyed("io_detection_table").in("io_detection_alignment").cells(9, 3),
    inCell(checkRow("enable_auto_g54z_checkbutton", "Enable automatic material top detection on Jog dialog."),
           "io_detection_table", 1, 3, 0)
        .tooltip("Enable automatic material top detection duting Jog"),
    inCell(checkRow("auto_g54z_set_origin_checkbutton", "Set G54 Z Origin on end"), "io_detection_table", 1,
           3, 1)
        .tooltip("Set G54Z after successful detection"),
    labelAt("io_detection_table", 0, 2, "Select tool:"),
    detectionField(spinRow("auto_g54z_tool_spinbutton", 0, 0, 5, 1, 0, 0), 2)
        .tooltip("Select tool during material top detection (0 = none)"),
    labelAt("io_detection_table", 0, 3, "Sensor Input:"),
    detectionField(sensorNumber("auto_g54z_sensor_spinbutton", "Material detection sensor input"), 3),
    labelAt("io_detection_table", 0, 4, "Enable Output:"),
    detectionField(
        sensorNumber("auto_g54z_output_spinbutton", "Output used to enable sensor (-1 = disabled).")
            .adjust(1, -1, 1000, 1, 10),
        4),
    labelAt("io_detection_table", 0, 5, "Output Delay:"),
    detectionField(kSensorDelay.named("auto_g54z_delay_spinbutton"), 5),
    leftLabelAt("io_detection_table", 2, 5, "ms"),
    labelAt("io_detection_table", 0, 6, "Advance Speed:"),
    detectionField(kAdvanceSpeed.named("auto_g54z_speed_spinbutton").adjust(1, 0, 5, 1, 1), 6),
    leftLabelAt("io_detection_table", 2, 6, "m/min"),
    labelAt("io_detection_table", 0, 7, "Sensor tickness Z Offset:").selectable(),
    detectionField(coordinateSpin("auto_g54z_offset_spinbutton"), 7)
        .tooltip("Measured result offset (sensor thickness, etc.)"),
    unitAt("units58_label", "io_detection_table", 7).options(kExpandFill, 0),
    labelAt("io_detection_table", 0, 8, "Max travel distance:").selectable(),
    detectionField(coordinateSpin("auto_g54z_travel_spinbutton"), 8).tooltip("Max allowed travel distance"),
    unitAt("units59_label", "io_detection_table", 8),

    // The entry takes at most 80 characters, fewer than the preference holds: a longer script name would be
    // cut when the dialog is filled, so the settings logic has to guard the preference against that.
    pageFrame(kIoPage, "Tool Measuring Setup Script:").keyed("io_setup_script_frame").border(2).titleMarkup(),
    frameIndent("io_setup_script_alignment", "io_setup_script_frame"),
    widgetRow(K::Table).keyed("io_setup_script_table").in("io_setup_script_alignment").cells(1, 3),
    labelAt("io_setup_script_table", 0, 0, "CNC Setup Script:"),
    inCell(widgetRow(K::Entry, "measure_setup_script_entry"), "io_setup_script_table", 1, 2, 0)
        .maxLength(80)
        .widthChars(60)
        .invisibleChar(0x2022)
        .tooltip("CNC Program/script used to setup tool measuring operations."),
    inCell(checkRow("enable_measure_setup_script_checkbutton", "Enable Setup Script"),
           "io_setup_script_table", 2, 3, 0)
        .tooltip("Enable calls to CNC Setup Script before and after measuing operations."),
};

// An output number of the vacuum areas.
constexpr DialogNode vacuumOutput(const char* name, int row, const char* tooltip) {
    // Both callers, the first area's output in row 2 and the pump's output in row 4, start at 8
    // with the same range. As the areas take consecutive numbers, a first output of 8 with 12
    // areas uses 8 to 19.
    return inCell(spinRow(name, 8, 0, 1000, 1, 10, 0).numeric(), "io_vacuum_table", 1, 2, row)
        .tooltip(tooltip);
}
// Each radio pair starts with its first member active, in a box of its own.
constexpr DialogNode radioRow(const char* name, const char* box, const char* caption, const char* tooltip) {
    // Sets neither the group nor the active state, so the caller has to add them: active() on the
    // first of a pair, group() with the first one's name on the second. Without the group both
    // could be on together.
    return widgetRow(K::RadioButton, name).in(box).text(caption).tooltip(tooltip);
}

// The number of areas may be 0 to 12, and the upper limit has to match the twelve separation
// fields made below; raising one means raising the other. The orientation and rest condition pairs
// each have a box and a group of their own, so choosing in one does not touch the other. The list
// ends with the empty io_separations_box that receives those fields.
constexpr DialogNode kVacuumRows[] = {
    pageFrame(kIoPage, "Vacuum Areas:").keyed("io_vacuum_frame").border(2),
    widgetRow(K::Table).keyed("io_vacuum_table").in("io_vacuum_frame").cells(7, 2).border(2),
    labelAt("io_vacuum_table", 0, 0, "Start pause:"),
    boxAt("io_vacuum_wait_box", "io_vacuum_table", 1, 2, 0).options(GTK_FILL, GTK_FILL),
    checkRow("vacuum_wait_checkbutton", "Enable vacuum and pause before starting job.")
        .in("io_vacuum_wait_box"),
    labelAt("io_vacuum_table", 0, 1, "Number of Vacuum Areas:").justify(GTK_JUSTIFY_CENTER),
    inCell(spinRow("n_vacuum_areas_spinbutton", 0, 0, 12, 1, 10, 0).numeric(), "io_vacuum_table", 1, 2, 1)
        .options(kExpandFill, 0)
        .tooltip("Number of independent vacuum areas spread across the X axis."),
    labelAt("io_vacuum_table", 0, 2, "First Area Output #:").justify(GTK_JUSTIFY_CENTER),
    vacuumOutput(
        "first_vacuum_area_output_spinbutton", 2,
        "First vacuum area output number: all other output numbers are assigned in sequential order."),
    labelAt("io_vacuum_table", 0, 3, "Rest Condition:"),
    boxAt("io_rest_condition_box", "io_vacuum_table", 1, 2, 3).options(GTK_FILL, GTK_FILL),
    radioRow("disable_all_areas_radiobutton", "io_rest_condition_box", "Disable All Areas.",
             "Disable all vacuum areas when machine isn't running.")
        .active(),
    radioRow("enable_all_areas_radiobutton", "io_rest_condition_box", "Enable All Areas.",
             "Enable all vacuum areas when machine is running.")
        .group("disable_all_areas_radiobutton"),
    labelAt("io_vacuum_table", 0, 4, "Pump Start/Stop Output:"),
    vacuumOutput("vacuum_pump_output_spinbutton", 4, "Vacuum pump start/stop control.")
        .options(kExpandFill, 0),
    labelAt("io_vacuum_table", 0, 5, "Orientation:"),
    boxAt("io_orientation_box", "io_vacuum_table", 1, 2, 5).options(GTK_FILL, GTK_FILL),
    radioRow("vacuum_x_radiobutton", "io_orientation_box", "Horizontal (X)",
             "Vaccum areas spread along X axis.")
        .active(),
    radioRow("vacuum_y_radiobutton", "io_orientation_box", "Vertical (Y)",
             "Vaccum areas spread along Y axis.")
        .group("vacuum_x_radiobutton"),
    labelAt("io_vacuum_table", 0, 6, "Separation Coordinates:"),
    boxAt("io_separations_box", "io_vacuum_table", 1, 2, 6).options(GTK_FILL, GTK_FILL),
};

// Counted from 1, so the widgets are area1_coord_spinbutton to area12_coord_spinbutton, with no
// area0.
constexpr Family kVacuumAreas{1, 12};
// The requested size of 64 by 24 pixels keeps the fields narrow, since twelve of them stand in one
// box: 12 times 64 is 768 pixels before any spacing. Left to itself, a spin button would ask for
// room for its widest value, here -100000.0000.
constexpr DialogNode kSeparationRows[] = {
    boxField(spinRow("area%d_coord_spinbutton", 0, -100000, 100000, 1, 10, 4).numeric(), "io_separations_box")
        .size(64, 24)
        .tooltip("Vaccum area max x coordinate."),
};
// One unit label serves the whole row of fields. It is a list of its own because inside the
// repeated rows it would appear twelve times under the same name.
constexpr DialogNode kSeparationUnitRows[] = {
    widgetRow(K::Label, "units33_label").in("io_separations_box").text("units").align(0, 0.5),
};

}  // namespace
}  // namespace settings_layout::io_page

// Relies on the page root having been added, since its frames name kIoPage as their parent without
// creating it; addInputOutputPage calls it at its end. The order of the lines below is the order
// of the frames on the page.
void addInputOutputMeasuringFrames(DialogLayout& layout) {
    using namespace settings_layout::io_page;
    // The frame's own rows go first because they create the table the shared rows are placed in.
    // The shared block is then expanded with the single prefix toolmeasuring.
    layout.add(kToolLengthRows).add(kToolLengthCommon.rows, namedMembers(kToolLength));
    // The same pairing with the prefix radius_measuring; a block added with another frame's prefix
    // would put its rows into that frame's table.
    layout.add(kToolRadiusRows).add(kToolRadiusCommon.rows, namedMembers(kToolRadius));
    // Own rows first again, so that io_thickmeasuring_table exists for the block whose tail starts
    // at row 9.
    layout.add(kThicknessRows).add(kThicknessCommon.rows, namedMembers(kThickness));
    // Two complete frames with literal names, so no member list is passed.
    layout.add(kDetectionAndScriptRows);
    // The order matters inside io_separations_box: the first list makes the box, the second puts
    // the twelve fields in it, and the unit label has to come after them to stand at the end of
    // the row.
    layout.add(kVacuumRows).add(kSeparationRows, kVacuumAreas).add(kSeparationUnitRows);
}
