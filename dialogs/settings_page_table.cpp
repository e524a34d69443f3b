// Page 1 of the settings dialog, "Table Dimensions": the travel limits, the home origin, the park
// position, the transformation applied to every job, the tools' working areas, the camera's window of
// the table and the material roll. Fields take no spare width except where a row says so; the unit
// labels read "unit" until the settings logic writes the length unit into them.
#include "dialogs/settings_form_rows.h"
#include "dialogs/settings_pages.h"

namespace settings_layout {
namespace form_rows {
namespace table_page {

// Builds one titled section of the page. Later rows name the key as their parent:
// "table_limits_frame" is passed here and then to frameTable(), which puts the section's table
// inside it. A key changed here has to change in those rows too. The Material Roll frame calls
// pageFrame() directly and so does without the border set here.
constexpr DialogNode tableFrame(const char* key, const char* title) {
    // The parent is always "vbox7", the box that kLimitsAndOriginRows declares before its first
    // frame. The other arrays hang their frames on it without declaring it, so they only work in a
    // layout that also receives that array.
    return pageFrame("vbox7", title).keyed(key).border(1);
}

// The three columns are caption, field and unit, filled by rowLabel(), a field helper and
// rowUnit(). The rows argument is a count, one more than the highest row index used: Table Limits
// uses rows 0 to 5 and passes 6. When a row is added, raise the count and shift the indices of the
// rows below it, since each row states its index by hand. The tool areas have no units, so they
// build their own two-column table instead.
constexpr DialogNode frameTable(const char* key, const char* frame, int rows) {
    return widgetRow(K::Table).keyed(key).in(frame).cells(rows, 3).border(2);
}

// A coordinate of the table: +-100 m in steps of one unit.
constexpr DialogNode coordinateSpin(const char* name, const char* table, int row, double start = 0) {
    // The arguments of adjust() run start, lower, upper, step, page, so the arrows move by 1 and
    // the page keys by 10, while typing can set four decimals. Most rows keep the default start of
    // 0; Max X passes 1500 and Max Y 1000. The node is returned by value, which lets a row chain
    // its own options() and tooltip() after these settings. cameraCorner() repeats the same range
    // and precision, so a change here usually belongs there as well.
    return narrowField(K::SpinButton, name, table, row)
        .adjust(start, -100000, 100000, 1, 10)
        .digits(4)
        .numeric();
}

// A unit label that the settings logic fills with the length unit.
constexpr DialogNode lengthUnit(const char* name, const char* table, int row) {
    // The name is what sets these labels apart from fixed units: the "deg", "ms" and "m/min"
    // labels come from plain rowUnit() and carry no name, so their text stays. The numbers in the
    // names don't follow the order on the page; the park rows use 39 to 41 between 9 and 10. Treat
    // them as identifiers and don't renumber them when rows move.
    return rowUnit(table, row, "unit").named(name);
}

// Sets no group, so a button made here heads a group of its own until the row adds group(). The
// first button of a set is left as the head and each later one names it: "park_static_radiobutton"
// and "park_dynamic_radiobutton" both join "park_home_radiobutton". A button added without group()
// could be active together with the others instead of excluding them.
constexpr DialogNode boxRadio(const char* name, const char* box, const char* caption) {
    return boxButton(K::RadioButton, name, box, caption);
}

// A flat list that describes a tree: each row names its parent through in() or a helper's
// argument, and a parent is listed before its children. GtkTable shares spare width by column, so
// one field and one unit label per table with kExpandFill are enough to widen the column for the
// rows below; if that row is removed, move the option to another one. In the park table these
// cells sit in row 1, because row 0 holds the radio buttons and has no caption. Park C has a page
// increment of 0, so its page keys add nothing, while the arrows turn it by 1 degree.
constexpr DialogNode kLimitsAndOriginRows[] = {
    widgetRow(K::Alignment, "alignment2")
        .in("notebook")
        .align(0.5, 0.5)
        .scale(1, 1)
        .tab("_Table Dimensions:", "label2"),
    widgetRow(K::VBox, "vbox7").in("alignment2"),
    pageTitle("vbox7", "Table Dimensions:"),

    tableFrame("table_limits_frame", "Table Limits:"),
    frameTable("table_limits_table", "table_limits_frame", 6),
    rowLabel("table_limits_table", 0, "Min X:"),
    coordinateSpin("limit_minx_spinbutton", "table_limits_table", 0)
        .options(kExpandFill, 0)
        .tooltip("Table minimum X limit."),
    lengthUnit("units1_label", "table_limits_table", 0).options(kExpandFill, 0),
    rowLabel("table_limits_table", 1, "Max X:"),
    coordinateSpin("limit_maxx_spinbutton", "table_limits_table", 1, 1500).tooltip("Table maximum X limit."),
    lengthUnit("units2_label", "table_limits_table", 1),
    rowLabel("table_limits_table", 2, "Min Y:"),
    coordinateSpin("limit_miny_spinbutton", "table_limits_table", 2).tooltip("Table minimum Y limit."),
    lengthUnit("units3_label", "table_limits_table", 2),
    rowLabel("table_limits_table", 3, "Max Y:"),
    coordinateSpin("limit_maxy_spinbutton", "table_limits_table", 3, 1000).tooltip("Table maximum Y limit."),
    lengthUnit("units4_label", "table_limits_table", 3),
    rowLabel("table_limits_table", 4, "Min Z:"),
    coordinateSpin("limit_minz_spinbutton", "table_limits_table", 4).tooltip("Table minimum Z limit."),
    lengthUnit("units5_label", "table_limits_table", 4),
    rowLabel("table_limits_table", 5, "Max Z:"),
    coordinateSpin("limit_maxz_spinbutton", "table_limits_table", 5).tooltip("Table maximum Z limit."),
    lengthUnit("units6_label", "table_limits_table", 5),

    tableFrame("home_origin_frame", "Home / Origin: "),
    frameTable("home_origin_table", "home_origin_frame", 3),
    rowLabel("home_origin_table", 0, "Origin X:"),
    coordinateSpin("origin_x_spinbutton", "home_origin_table", 0)
        .options(kExpandFill, 0)
        .tooltip("Home sensor origin X coordinate."),
    lengthUnit("units7_label", "home_origin_table", 0).options(kExpandFill, 0),
    rowLabel("home_origin_table", 1, "Origin Y:"),
    coordinateSpin("origin_y_spinbutton", "home_origin_table", 1).tooltip("Home sensor origin Y coordinate."),
    lengthUnit("units8_label", "home_origin_table", 1),
    rowLabel("home_origin_table", 2, "Origin Z:"),
    coordinateSpin("origin_z_spinbutton", "home_origin_table", 2).tooltip("Home sensor origin Z coordinate."),
    lengthUnit("units9_label", "home_origin_table", 2),

    tableFrame("park_position_frame", "Park Position: "),
    frameTable("park_position_table", "park_position_frame", 5),
    rowBox("park_choice_box", "park_position_table", 0).options(GTK_FILL, kExpandFill),
    boxRadio("park_home_radiobutton", "park_choice_box", "Park at Home Position")
        .tooltip("Goto home position after program end."),
    boxRadio("park_static_radiobutton", "park_choice_box", "Static Park Position")
        .group("park_home_radiobutton")
        .tooltip("Goto a fixed position after program end."),
    boxRadio("park_dynamic_radiobutton", "park_choice_box", "Dynamic Park Position (relative to job outline)")
        .group("park_home_radiobutton")
        .tooltip("Goto a dynamic position relative to program bounding-box."),
    rowLabel("park_position_table", 1, "Park X:"),
    coordinateSpin("park_x_spinbutton", "park_position_table", 1)
        .options(kExpandFill, 0)
        .tooltip("Park position X coordinate."),
    lengthUnit("units39_label", "park_position_table", 1).options(kExpandFill, 0),
    rowLabel("park_position_table", 2, "Park Y:"),
    coordinateSpin("park_y_spinbutton", "park_position_table", 2).tooltip("Park position Y coordinate."),
    lengthUnit("units40_label", "park_position_table", 2),
    rowLabel("park_position_table", 3, "Park Z:"),
    coordinateSpin("park_z_spinbutton", "park_position_table", 3).tooltip("Park position Z coordinate."),
    lengthUnit("units41_label", "park_position_table", 3),
    // An angle: its unit stays "deg" whatever the length unit.
    rowLabel("park_position_table", 4, "Park C:"),
    narrowField(K::SpinButton, "park_c_spinbutton", "park_position_table", 4)
        .options(kExpandFill, 0)
        .adjust(0, -360, 360, 1, 0)
        .digits(4)
        .numeric(),
    rowUnit("park_position_table", 4, "deg"),
};

// The transformation is not behind the administrator's lock; its offsets are deaf to the wheel through
// their own connections.
constexpr DialogNode kTransformationRows[] = {
    tableFrame("job_transformation_frame", "Global Program Transformation:"),
    frameTable("job_transformation_table", "job_transformation_frame", 5),
    rowLabel("job_transformation_table", 0, "X Offset:"),
    coordinateSpin("offset_x_spinbutton", "job_transformation_table", 0)
        .options(kExpandFill, 0)
        .tooltip("X Offset applied to all jobs."),
    lengthUnit("units10_label", "job_transformation_table", 0).options(kExpandFill, 0),
    rowLabel("job_transformation_table", 1, "Y Offset:"),
    coordinateSpin("offset_y_spinbutton", "job_transformation_table", 1)
        .tooltip("Y Offset applied to all jobs."),
    lengthUnit("units11_label", "job_transformation_table", 1),
    rowLabel("job_transformation_table", 2, "Z Offset:"),
    coordinateSpin("offset_z_spinbutton", "job_transformation_table", 2)
        .tooltip("Z Offset applied to all jobs."),
    lengthUnit("units12_label", "job_transformation_table", 2),
    leftJustified(rowLabel("job_transformation_table", 3, "Invert Axis:")),
    rowBox("job_mirror_box", "job_transformation_table", 3),
    // The three spread over the cell.
    boxCheck("mirror_x_checkbutton", "job_mirror_box", "Mirror X")
        .pack(true, false)
        .tooltip("Mirror X on all jobs."),
    boxCheck("mirror_y_checkbutton", "job_mirror_box", "Mirror Y")
        .pack(true, false)
        .tooltip("Mirror Y on all jobs."),
    boxCheck("mirror_z_checkbutton", "job_mirror_box", "Mirror Z")
        .pack(true, false)
        .tooltip("Mirror Z on all jobs."),
    leftJustified(rowLabel("job_transformation_table", 4, "Rotate XY:")),
    narrowField(K::CheckButton, "rotate_xy_checkbutton", "job_transformation_table", 4)
        .text("Rotate XY 90 deg")
        .tooltip("Rotate Axies 90 deg (swap X / Y axies on all jobs)."),

    tableFrame("tool_areas_frame", "Tool  Working Areas:"),
    widgetRow(K::Table).keyed("tool_areas_table").in("tool_areas_frame").cells(2, 2),
    leftJustified(rowLabel("tool_areas_table", 0, "Working Mode:")),
    narrowField(K::CheckButton, "tools_share_workarea_checkbutton", "tool_areas_table", 0)
        .text(
            "All tools share the same working area.\nAssumes the axies have extended range to compensate the "
            "tool offsets and the system can reach the entire working area with every tool.\nUnchecking "
            "this option, will reduce the effective working area of each individual tool according to the "
            "corresponding offsets.")
        .tooltip("Every tool is confined to the same (table limits) working area. Unchecked - each tool can "
                 "have a different working area, by subtracting the corresponding offsets from the table "
                 "limits."),
    leftJustified(rowLabel("tool_areas_table", 1, "Z Axis / Tool lenght:")),
    narrowField(K::CheckButton, "tool_warea_allow_zout_checkbutton", "tool_areas_table", 1)
        .text("Allow the Tool tip to reach positions outside Z Axis limits after adding tool length offset "
              "(Vector-Blending Full-CNC Only).")
        .tooltip("Use with caution: Allow the tool tips to move outside the table limits due to long tool "
                 "lengths."),
};

// The camera's window: every cell takes its width only; the sixth column stays empty.
constexpr DialogNode cameraCell(WidgetKind kind, const char* name, int left, int right, int row) {
    // The right edge is exclusive, as in gtk_table_attach: left 1 and right 5 cover columns 1 to
    // 4, and the cell is one row high. Cells are placed by column here because a corner row holds
    // five widgets, a caption and two label and field pairs, which the caption, field and unit
    // layout of the other tables has no room for.
    return widgetRow(kind, name)
        .in("camera_window_table")
        .attach(left, right, row, row + 1)
        .options(GTK_FILL, 0);
}
// Takes the column before the row, whereas cameraCell() takes the row last, after both column
// edges. An xAlign of 0 puts the text at the left of its cell, used for the row captions, and 1
// puts it at the right, used for "X:" and " Y:" so that they stand next to their fields. For
// example, cameraLabel(1, 2, "X:", 1) fills column 1 of row 2, directly before the spin button in
// column 2.
constexpr DialogNode cameraLabel(int left, int row, const char* text, float xAlign) {
    return cameraCell(K::Label, "", left, left + 1, row).text(text).align(xAlign, 0.5);
}
// One coordinate of a window corner: X goes in column 2 and Y in column 4, each just right of its
// label. coordinateSpin() can't be used because it takes a row but no column, so its limits, steps
// and digits are repeated here, with the start fixed at 0.
constexpr DialogNode cameraCorner(const char* name, int column, int row) {
    return cameraCell(K::SpinButton, name, column, column + 1, row)
        .adjust(0, -100000, 100000, 1, 10)
        .digits(4)
        .numeric();
}

// Unlike the other sections, an indenting alignment sits between the frame and the table, so the
// table's parent is "camera_window_alignment" and not the frame. Rows 0 and 1 hold the check
// buttons, row 2 the lower left corner, row 3 the upper right one and row 4 the capture command.
// The check buttons and the entry span columns 1 to 4, which lines them up with the corner fields.
// A sixth row would need the 5 in cells(5, 6) raised.
constexpr DialogNode kCameraRows[] = {
    tableFrame("camera_window_frame", "Camera View Window:").shadow(GTK_SHADOW_IN).titleMarkup(),
    frameIndent("camera_window_alignment", "camera_window_frame"),
    widgetRow(K::Table).keyed("camera_window_table").in("camera_window_alignment").cells(5, 6),
    cameraCell(K::CheckButton, "camera_window_wa_checkbutton", 1, 5, 0)
        .text("Same as working area")
        .tooltip("Camera image view window corresponds to the full working area."),
    cameraCell(K::CheckButton, "rotate_camera_checkbutton", 1, 5, 1)
        .text("Rotate camera image 180 Deg.")
        .tooltip("Rotate camera image on screen."),
    cameraLabel(0, 2, "Bottom Left Corner:", 0),
    cameraLabel(1, 2, "X:", 1),
    cameraCorner("camera_window_ll_x_spinbutton", 2, 2)
        .tooltip("Camera view window lower left corner x coordinate."),
    cameraLabel(3, 2, " Y:", 1),
    cameraCorner("camera_window_ll_y_spinbutton", 4, 2)
        .tooltip("Camera view window lower left corner y coordinate."),
    cameraLabel(0, 3, "Top Right Corner:", 0),
    cameraLabel(1, 3, "X:", 1),
    cameraCorner("camera_window_ur_x_spinbutton", 2, 3)
        .tooltip("Camera view window top right corner x coordinate."),
    cameraLabel(3, 3, " Y:", 1),
    cameraCorner("camera_window_ur_y_spinbutton", 4, 3)
        .tooltip("Camera view window top right corner y coordinate."),
    cameraLabel(0, 4, "Capture Image Cmd:", 0),
    cameraCell(K::Entry, "capture_image_cmd_entry", 1, 5, 4)
        .tooltip("External program used to capture table background images."),
};

// The numbers go to adjust() in the same order, followed by the digits, so the final two arguments
// are easily swapped. Digits should be enough to show one step: the grip delays pass 100, 0,
// 60000, 0.1, 1, 1, which starts at 100, moves by 0.1 with the arrows and by 1 with the page keys,
// and shows one decimal. With 0 digits a single step of 0.1 would not show. The grip output is a
// whole number and passes 0 digits.
constexpr DialogNode rollSpin(const char* name, int row, double value, double lower, double upper,
                              double step, double page, int digits) {
    return narrowField(K::SpinButton, name, "material_roll_table", row)
        .adjust(value, lower, upper, step, page)
        .digits(digits)
        .numeric();
}
// The caption belongs to the button itself, so a row needs a label in the first column only where
// one helps. Row 14 has its own; row 7 has none because the "First / Last Page:" label is attached
// from row 6 to edge 8 and covers both rows.
constexpr DialogNode rollCheck(const char* name, int row, const char* caption) {
    return narrowField(K::CheckButton, name, "material_roll_table", row).text(caption);
}

// Sixteen rows, indices 0 to 15. Where a row needs several controls, rowBox() fills the field cell
// and the buttons are packed into that box. The direction and motor choices are separate radio
// groups, each with its own head. The lower bound of the roll speed keeps it above zero: from the
// start value of 1, one arrow step down would reach 0 and is held at the bound, shown as 0.0010.
// Moving the label of row 6 also means moving its attach(0, 1, 6, 8), which overrides the position
// given by rowLabel().
constexpr DialogNode kMaterialRollRows[] = {
    pageFrame("vbox7", "Material Roll Control").keyed("material_roll_frame"),
    widgetRow(K::Table).keyed("material_roll_table").in("material_roll_frame").cells(16, 3),
    rowLabel("material_roll_table", 0, "Material Roll Direction:"),
    rowBox("material_roll_direction_box", "material_roll_table", 0),
    boxRadio("mat_roll_x_radiobutton", "material_roll_direction_box", "X Direction       ")
        .tooltip("Material rolls over X axis."),
    boxRadio("mat_roll_y_radiobutton", "material_roll_direction_box", "Y Direction")
        .group("mat_roll_x_radiobutton")
        .tooltip("Material rolls over Y Axis."),
    rowLabel("material_roll_table", 1, "Scroll Page Limit:"),
    rollSpin("mat_roll_page_limit_spinbutton", 1, 0, 0, 100000, 1, 10, 4)
        .tooltip("Maximum scrolling distance on a single grip/roll operation."),
    lengthUnit("units42_label", "material_roll_table", 1).options(kExpandFill, 0),
    rowLabel("material_roll_table", 2, "Roll Max Length:"),
    rollSpin("mat_roll_max_length_spinbutton", 2, 0, 0, 100000, 1, 10, 4).tooltip("Maximum roll length."),
    lengthUnit("units43_label", "material_roll_table", 2),
    // A step of 0: the arrows leave these two alone, the page keys and typing change them.
    rowLabel("material_roll_table", 3, "Scroll Slip Compensation:"),
    rollSpin("mat_roll_slip_comp_spinbutton", 3, 0, -100, 100, 0, 1, 4)
        .options(kExpandFill, 0)
        .tooltip("Slip compensation when roll scrolls one table."),
    rowLabel("material_roll_table", 4, "Max Edge Align Distance:"),
    rollSpin("mat_roll_edge_align_spinbutton", 4, 0, 0, 10000, 0, 1, 4)
        .options(kExpandFill, 0)
        .tooltip("All parts must be aligned to the page start edge by less than this distance"),
    rowLabel("material_roll_table", 5, "Gripper:"),
    rowBox("material_roll_gripper_box", "material_roll_table", 5),
    boxCheck("mat_roll_rewind_before_checkbutton", "material_roll_gripper_box",
             "Rewind gripper before rolling.")
        .tooltip("Rewind gripper position before rolling material."),
    boxCheck("mat_roll_rewind_after_checkbutton", "material_roll_gripper_box",
             "Rewind gripper after rolling.")
        .tooltip("Rewind the gripper after rolling material."),
    leftJustified(rowLabel("material_roll_table", 6, "First / Last Page:")).attach(0, 1, 6, 8),
    rowBox("material_roll_pages_box", "material_roll_table", 6),
    boxCheck("mat_roll_feed_firstpage_checkbutton", "material_roll_pages_box",
             "Feed one page before starting job")
        .tooltip("Feed one page before start job."),
    boxCheck("mat_roll_feed_lastpage_checkbutton", "material_roll_pages_box",
             "Feed one more page after finishing job.")
        .tooltip("Feed one page after job ends."),
    rollCheck("mat_roll_auto_rewind_checkbutton", 7,
              "Auto rewind to first page after last page has been executed")
        .tooltip("Auto rewind to first page after the last page has been exevcute"),
    rowLabel("material_roll_table", 8, "Grip Output:"),
    rollSpin("mat_roll_grip_output_spinbutton", 8, 1, 0, 1000, 1, 1, 0).tooltip("Gripper output number."),
    rowLabel("material_roll_table", 9, "Enable grip Delay:"),
    rollSpin("mat_roll_enable_grip_delay_spinbutton", 9, 100, 0, 60000, 0.1, 1, 1)
        .tooltip("Start gripper delay."),
    rowUnit("material_roll_table", 9, "ms"),
    rowLabel("material_roll_table", 10, "Release grip Delay:"),
    rollSpin("mat_roll_release_grip_delay_spinbutton", 10, 100, 0, 60000, 0.1, 1, 1)
        .tooltip("Release gripper delay."),
    rowUnit("material_roll_table", 10, "ms"),
    rowLabel("material_roll_table", 11, "Roll Motor Axis:"),
    rowBox("material_roll_motor_box", "material_roll_table", 11),
    boxRadio("mat_roll_z_axis_motor_radiobutton", "material_roll_motor_box", "Use Z Axis Motor"),
    boxRadio("mat_roll_xy_axis_motor_radiobutton", "material_roll_motor_box", "Use XY Axis Motor")
        .group("mat_roll_z_axis_motor_radiobutton"),
    rowLabel("material_roll_table", 12, "Roll Speed:"),
    // The lower bound is the float nearest 0.001, as the value was always stored.
    rollSpin("mat_roll_speed_spinbutton", 12, 1, 0.0010000000475, 100, 1, 0, 4)
        .options(kExpandFill, 0)
        .tooltip("Scroll speed."),
    rowUnit("material_roll_table", 12, "m/min").singleLine(),
    rowLabel("material_roll_table", 13, "Trim roll after cut length:"),
    rollSpin("mat_roll_trim_length_spinbutton", 13, 0, 0, 100000, 1, 10, 4)
        .options(kExpandFill, 0)
        .tooltip("Maximum cut distance before trimming."),
    rowLabel("material_roll_table", 14, "Page Alignment:"),
    rollCheck("mat_roll_page_align_checkbutton", 14, "Invert page alignment")
        .tooltip("Align lines to the opposite page edge."),
    rowLabel("material_roll_table", 15, "External CNC Program:"),
    rowBox("material_roll_program_box", "material_roll_table", 15),
    widgetRow(K::Entry, "mat_roll_cnc_program_entry")
        .in("material_roll_program_box")
        .pack(true, true)
        .invisibleChar(0x2022)
        .tooltip("External CNC subprogram"),
    boxCheck("mat_roll_use_cnc_program_checkbutton", "material_roll_program_box",
             "Enable external CNC program to move roll pages")
        .tooltip("Implement page roll using an external CNC program."),
};

}  // namespace table_page
}  // namespace form_rows
}  // namespace settings_layout

// Appends the page's rows to the caller's layout. The outermost row is placed in "notebook", which
// none of these arrays declares, so the layout must get it elsewhere. The arrays are constants
// with static storage and stay valid after this function returns.
void addTableDimensionsPage(DialogLayout& layout) {
    using namespace settings_layout::form_rows::table_page;
    // kLimitsAndOriginRows goes first because it declares "vbox7", the parent of the frames in the
    // other three arrays. The remaining order is the order of the sections in the list:
    // transformation and tool areas, camera window, material roll. add() returns something that
    // can be added to again, which allows the chain.
    layout.add(kLimitsAndOriginRows).add(kTransformationRows).add(kCameraRows).add(kMaterialRollRows);
}
