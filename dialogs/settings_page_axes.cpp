// Page 7 of the settings dialog, "Axis Parameters": one frame per axis telling how it is wired (drive
// channel, direction, home sensor) and geared (steps, microsteps, distance or ratio per motor turn),
// then the homing frame. Every axis frame opens with the same block of rows, made from one template
// with the axis's prefix in its names ("%s") and the axis's values from the frame table; the gantry,
// rotary and second-head frames add rows of their own. The settings logic fills and reads every named
// widget; the builder gives only limits and start values.
#include "dialogs/settings_pages.h"
#include "dialogs/settings_rows.h"

// The page's own namespace: the dialog's pages compile in one unity unit, each keeping its helpers.
namespace settings_layout::axes {
namespace {

constexpr int kExpandFill = GTK_EXPAND | GTK_FILL;

// Every frame's table, by its axis's prefix.
constexpr const char* kAxisTable = "%s_axis_table";

constexpr const char* kDriveTip = "Interface board Step/pulse & direction axis number.";
constexpr const char* kHomeInputTip = "Home sensor interface board input number.";
constexpr const char* kStepsTip = "Number of steps/pulses per motor/encoder turn.";
constexpr const char* kMicrostepsTip =
    "Number of drive microsteps per step or number of rotor_poles/2 in brushless/AC motors.";
constexpr const char* kDistanceTip = "Final linear distance moved per motor turn.";
constexpr const char* kRatioTip = "C Axis transmition ratio.";
constexpr const char* kInvertTip = "Invert Axis Direction.";
constexpr const char* kAlignOffsetTip = "Alignment offset.";

// The labels of this page's rotary and limits rows: aligned right, no justification.
constexpr DialogNode plainRowLabel(const char* table, int row, const char* text) {
    return rowLabel(table, row, text).justify(-1);
}

// A unit after its field: this page's unit labels take the width left.
constexpr DialogNode unitLabel(const char* table, int row, const char* text) {
    return rowUnit(table, row, text).options(kExpandFill, 0);
}

// The box of column 2 that holds a check button alone.
constexpr DialogNode sideBox(const char* key, const char* table, int row) {
    return rowBox(key, table, row).attach(2, 3, row, row + 1);
}

// A label inside a row's box, as made: no alignment, no justification.
constexpr DialogNode boxLabel(const char* box, const char* text) {
    return widgetRow(K::Label).in(box).pack(false, false).text(text);
}

// An angle or limit field inside a row's box: step 1, page 1, wrapping.
constexpr DialogNode boxSpin(const char* name, const char* box, double value, double lower, double upper,
                             int digits, const char* tooltip) {
    return widgetRow(K::SpinButton, name)
        .in(box)
        .pack(false, false)
        .adjust(value, lower, upper, 1, 1)
        .digits(digits)
        .numeric()
        .wrap()
        .tooltip(tooltip);
}

constexpr DialogNode angleSpin(const char* name, const char* box, double value, double bound,
                               const char* tooltip) {
    return boxSpin(name, box, value, -bound, bound, 3, tooltip);
}

// The "Deg" after a home angle, in column 2.
constexpr DialogNode degreesUnit(const char* table, int row) {
    return widgetRow(K::Label)
        .in(table)
        .attach(2, 3, row, row + 1)
        .options(GTK_FILL, 0)
        .align(0, 0.5)
        .text("Deg");
}

// The common block's rows that are the same in every frame; the first two are placed by the frame.
constexpr DialogNode kInvertDirection =
    boxButton(K::CheckButton, "%s_inv_dir_checkbutton", "%s_inv_dir_box", "Invert Direction")
        .tooltip(kInvertTip);
constexpr DialogNode kActiveHigh =
    boxButton(K::CheckButton, "%s_homesensor_on_state_checkbutton", "%s_home_state_box", "Active High")
        .tooltip("Sensor is enabled when axis is at home position.");

// The block's words where a frame has its own: Y's caption has two blanks, the U/V gantry warns of
// its parallel axis, W says nothing. Members are numbered as kAxisFrames lists them.
constexpr FamilyDifference kWiringWords[] = {
    {2, 2, kActiveHigh.text("Active  High")},
    {4, 4,
     kInvertDirection.tooltip(
         "Invert Axis Direction (DANGER: please keep this value consistent with Parallel X/Y axis)")},
    {5, 5, kInvertDirection.tooltip("")},
};

template <std::size_t N>
struct Rows {
    DialogNode rows[N];
};

// A gantry frame's rows below its wiring: the alignment output, the main axis's gearing shown as
// fixed texts, and the alignment offset with its unit.
constexpr Rows<13> gantryRows(const char* gearingText, const char* offsetName, const char* offsetUnit) {
    const DialogNode alignLabel = rowLabel(kAxisTable, 3, "Alignment Output:").justify(-1);
    return {{
        alignLabel,
        spinField("%s_align_output_spinbutton", kAxisTable, 3, 5, 0, 1023, 1, 10, 0)
            .wrap()
            .tooltip("Output used to disable master axis while performing gantry alignment operations."),
        sideBox("%s_align_output_box", kAxisTable, 3),
        boxButton(K::CheckButton, "enable_%s_align_output_checkbutton", "%s_align_output_box",
                  "Enable Alignment Output")
            .tooltip("Enable usage of the alignment output."),
        rowLabel(kAxisTable, 4, "Steps per motor turn:"),
        rowField(K::Entry, "%s_turn_steps_entry", kAxisTable, 4)
            .readOnly()
            .text(gearingText)
            .tooltip(kStepsTip),
        rowLabel(kAxisTable, 5, "Microsteps per Step:"),
        rowField(K::Entry, "%s_microsteps_entry", kAxisTable, 5)
            .readOnly()
            .text(gearingText)
            .tooltip(kMicrostepsTip),
        rowLabel(kAxisTable, 6, "Linear Distance per Turn:"),
        rowField(K::Entry, "%s_turn_dist_entry", kAxisTable, 6)
            .readOnly()
            .text(gearingText)
            .tooltip(kDistanceTip),
        rowLabel(kAxisTable, 7, "Align Offset:"),
        spinField(offsetName, kAxisTable, 7, 0, -5, 5, 0.1, 1, 5).wrap().tooltip(kAlignOffsetTip),
        unitLabel(kAxisTable, 7, "units").named(offsetUnit),
    }};
}

// Row 0 of a gantry frame: its main axis, in a box spanning the field and unit columns.
constexpr DialogNode kMainAxisLabel = rowLabel(kAxisTable, 0, "Main Axis:").justify(-1);
constexpr DialogNode kMainAxisBox = rowBox("%s_main_axis_box", kAxisTable, 0).attach(1, 3, 0, 1);
constexpr DialogNode kUvMainAxisRows[] = {
    kMainAxisLabel,
    kMainAxisBox,
    boxButton(K::RadioButton, "u_gantry_radiobutton", "%s_main_axis_box", "U - X Slave Axis.")
        .tooltip("U - Parallel to X Axis."),
    boxButton(K::RadioButton, "v_gantry_radiobutton", "%s_main_axis_box", "V - Y Slave Axis.")
        .group("u_gantry_radiobutton")
        .tooltip("V - Parallel to Y Axis."),
};
constexpr DialogNode kWMainAxisRows[] = {kMainAxisLabel, kMainAxisBox,
                                         boxLabel("%s_main_axis_box", "W - Z Slave Axis.")};
constexpr Rows<13> kUvGantryRows =
    gantryRows("= X/Y Axis.", "gantry_align_offset_spinbutton", "units44_label");
constexpr Rows<13> kWGantryRows = gantryRows("= Z Axis.", "w_align_offset_spinbutton", "units26_label");

// The second head's limits row: minimum, home and maximum in one box, then a unit.
constexpr Rows<9> limitsRows(const char* minText, const char* homeText, const char* maxText,
                             const DialogNode& unit, int boxXOptions, int boxYOptions) {
    constexpr const char* box = "%s_limits_box";
    return {{
        plainRowLabel(kAxisTable, 5, "Limits:"),
        rowBox(box, kAxisTable, 5).options(boxXOptions, boxYOptions),
        boxLabel(box, minText),
        boxSpin("%s_min_spinbutton", box, 0, -10000, 10000, 5, "Limit min."),
        boxLabel(box, homeText),
        boxSpin("%s_home_spinbutton", box, 0, -10000, 10000, 5, "Home sensor Position.").pack(false, true),
        boxLabel(box, maxText),
        boxSpin("%s_max_spinbutton", box, 0, -10000, 10000, 5, "Limit Max."),
        unit.in(box).pack(false, false).text("units").justify(GTK_JUSTIFY_CENTER).align(0, 0.5),
    }};
}

// The X2 and Y2 units keep a generated name, so the settings logic leaves their "units" as it is.
constexpr DialogNode kPlainUnit = widgetRow(K::Label);
constexpr Rows<9> kX2LimitsRows = limitsRows("Min X2:", "Home X2:", "Max X2:", kPlainUnit, kExpandFill, 0);
constexpr Rows<9> kY2LimitsRows = limitsRows("Min Y2:", "Home Y2:", "Max Y2:", kPlainUnit, kExpandFill, 0);
constexpr Rows<9> kZ2LimitsRows =
    limitsRows("Min Z2:", "Home Z2:", "Max Z2", widgetRow(K::Label, "units55_label"), GTK_FILL, GTK_FILL);

// The radio buttons of a rotation limit, each joining the first.
constexpr DialogNode limitRadio(const char* name, const char* box, const char* caption, const char* tooltip,
                                const char* leader) {
    return boxButton(K::RadioButton, name, box, caption).group(leader).tooltip(tooltip);
}
constexpr const char* kNoLimitTip = "Axis can rotate freely any number of turns.";
constexpr const char* kCustomLimitTip = "Axis has custom limits.";

// Rows 6 and 7 of the C and C2 frames: the custom limits, then the home sensor's angle.
constexpr Rows<10> customLimitRows(double bound) {
    constexpr const char* box = "%s_custom_limit_box";
    return {{
        plainRowLabel(kAxisTable, 6, "Custom Limit:"),
        rowBox(box, kAxisTable, 6),
        boxLabel(box, "Min Angle:"),
        angleSpin("%s_min_angle_spinbutton", box, 0, bound, "Limit Min"),
        boxLabel(box, "Max Angle:"),
        angleSpin("%s_max_angle_spinbutton", box, 360, bound, "Limit Max."),
        boxLabel(box, "Deg"),
        // Neither alignment nor justification: the label stands centred in its cell.
        rowLabel(kAxisTable, 7, "Home Sensor Position:").align(-1, -1).justify(-1),
        spinField("%s_home_angle_spinbutton", kAxisTable, 7, 0, -3600, 3600, 1, 1, 3)
            .wrap()
            .tooltip("Home sensor angle position."),
        degreesUnit(kAxisTable, 7),
    }};
}

// One run of rows made of two.
template <std::size_t A, std::size_t B>
constexpr Rows<A + B> joined(const DialogNode (&first)[A], const DialogNode (&second)[B]) {
    Rows<A + B> rows{};
    for (std::size_t i = 0; i < A; ++i) {
        rows.rows[i] = first[i];
    }
    for (std::size_t i = 0; i < B; ++i) {
        rows.rows[A + i] = second[i];
    }
    return rows;
}

// Note the names and captions: rot_limit_180 is the +/- 90 button, rot_limit_360 the +/- 180 one.
constexpr DialogNode kCLimitRows[] = {
    plainRowLabel("c_axis_table", 5, "Rotation Limit:"),
    rowBox("c_rotation_limit_box", "c_axis_table", 5),
    limitRadio("rot_no_limit_radiobutton", "c_rotation_limit_box", "No Limit", kNoLimitTip, ""),
    limitRadio("rot_limit_180_radiobutton", "c_rotation_limit_box", "+/- 90 Deg",
               "Axis limits = -90 to +90 Deg.", "rot_no_limit_radiobutton"),
    limitRadio("rot_limit_360_radiobutton", "c_rotation_limit_box", "+/- 180 Deg",
               "Axis limits = -180 to +180 Deg.", "rot_no_limit_radiobutton"),
    limitRadio("rot_limit_posit180_radiobutton", "c_rotation_limit_box", "0-180 Deg",
               "Axis limits = 0 to 180 Deg.", "rot_no_limit_radiobutton"),
    limitRadio("rot_limit_posit360_radiobutton", "c_rotation_limit_box", "0-360 Deg",
               "Axis limits = 0 to 360 Deg.", "rot_no_limit_radiobutton"),
    limitRadio("rot_limit_custom_radiobutton", "c_rotation_limit_box", "Custom", kCustomLimitTip,
               "rot_no_limit_radiobutton"),
};

constexpr DialogNode kCFeedbackRows[] = {
    plainRowLabel("c_axis_table", 8, "Feedback:"),
    rowBox("c_feedback_box", "c_axis_table", 8),
    boxButton(K::CheckButton, "c_use_encoder_checkbutton", "c_feedback_box", "Use encoder feedback")
        .tooltip("Use a encoder to correct C positioning errors."),
    boxLabel("c_feedback_box", "  Encoder Resolution:").align(1, 0.5),
    boxSpin("c_encoder_res_spinbutton", "c_feedback_box", 1024, 128, 65536, 0,
            "Encoder count per each tool turn.")
        .pack(true, true),
    sideBox("c_encoder_dir_box", "c_axis_table", 8),
    boxButton(K::CheckButton, "c_fb_enc_dir_checkbutton", "c_encoder_dir_box", "Inv. Enc. Dir.")
        .tooltip("Invert Encoder Direction."),

    plainRowLabel("c_axis_table", 9, "Change Home:"),
    widgetRow(K::CheckButton, "c_toolchange_reset_home_checkbutton")
        .in("c_axis_table")
        .attach(1, 2, 9, 10)
        .options(GTK_FILL, 0)
        .text("Perform home after tangent-tool changing")
        .tooltip("Perform homing after selecting a tangent tool."),
};

constexpr Rows<10> kCCustomLimitRows = customLimitRows(360000);
constexpr auto kCRotaryRows = joined(joined(kCLimitRows, kCCustomLimitRows.rows).rows, kCFeedbackRows);

// The A axis's home angle sits in an event box and stops at its bounds, unlike the limits beside it.
constexpr DialogNode kARotaryRows[] = {
    plainRowLabel("a_axis_table", 5, "Rotation Limits:"),
    rowBox("a_limits_box", "a_axis_table", 5),
    boxLabel("a_limits_box", "Min Angle:"),
    angleSpin("a_min_angle_spinbutton", "a_limits_box", 0, 7200, "Limit Min"),
    boxLabel("a_limits_box", "Home Angle:"),
    widgetRow(K::EventBox).keyed("a_home_angle_eventbox").in("a_limits_box").pack(false, false),
    widgetRow(K::SpinButton, "a_home_angle_spinbutton")
        .in("a_home_angle_eventbox")
        .adjust(0, -7200, 7200, 1, 1)
        .digits(3)
        .numeric()
        .tooltip("Home sensor position."),
    boxLabel("a_limits_box", "Max Angle:"),
    angleSpin("a_max_angle_spinbutton", "a_limits_box", 360, 7200, "Limit Max."),
    boxLabel("a_limits_box", "Deg"),

    plainRowLabel("a_axis_table", 6, "A-Axis Gantry:"),
    rowBox("a_gantry_box", "a_axis_table", 6),
    boxLabel("a_gantry_box", "IB Drive #").justify(GTK_JUSTIFY_CENTER).align(1, 0.5),
    boxSpin("a_gantry_drive_spinbutton", "a_gantry_box", 3, 0, 9, 0, kDriveTip)
        .adjust(3, 0, 9, 1, 10)
        .pack(false, true),
    boxLabel("a_gantry_box", "Home Sensor Input #").justify(GTK_JUSTIFY_CENTER).align(1, 0.5),
    boxSpin("a_gantry_homesensor_spinbutton", "a_gantry_box", 3, 0, 1023, 0, kHomeInputTip)
        .adjust(3, 0, 1023, 1, 10)
        .pack(false, true),
    boxLabel("a_gantry_box", "Align Offset:"),
    widgetRow(K::SpinButton, "a_gantry_align_offset_spinbutton")
        .in("a_gantry_box")
        .pack(false, true)
        .adjust(0, -2, 2, 0.10000000149, 1)
        .digits(5)
        .numeric()
        .tooltip(kAlignOffsetTip),
    boxButton(K::CheckButton, "a_gantry_inv_dir_checkbutton", "a_gantry_box", "Invert Direction")
        .tooltip(kInvertTip),
    // In the table's third column, outside the row's box.
    widgetRow(K::CheckButton, "enable_a_gantry_checkbutton")
        .in("a_axis_table")
        .attach(2, 3, 6, 7)
        .options(GTK_FILL, 0)
        .text("Enable A-Axis Gantry"),
};

constexpr DialogNode kBRotaryRows[] = {
    plainRowLabel("b_axis_table", 5, "Rotation Limits:"),
    rowBox("b_limits_box", "b_axis_table", 5),
    boxLabel("b_limits_box", "Min Angle:"),
    angleSpin("b_min_angle_spinbutton", "b_limits_box", 0, 360000, "Limit min."),
    boxLabel("b_limits_box", "Home Angle:"),
    angleSpin("b_home_angle_spinbutton", "b_limits_box", 0, 360000, "Home sensor Position.")
        .pack(false, true),
    boxLabel("b_limits_box", "Max Angle:"),
    angleSpin("b_max_angle_spinbutton", "b_limits_box", 360, 360000, "Limit Max."),
    boxLabel("b_limits_box", "Deg"),
};

constexpr DialogNode kC2LimitRows[] = {
    plainRowLabel("c2_axis_table", 5, "Rotation Limit:"),
    rowBox("c2_rotation_limit_box", "c2_axis_table", 5),
    limitRadio("c2_no_limit_radiobutton", "c2_rotation_limit_box", "No Limit", kNoLimitTip, ""),
    limitRadio("c2_limit_custom_radiobutton", "c2_rotation_limit_box", "Custom", kCustomLimitTip,
               "c2_no_limit_radiobutton"),
};
constexpr Rows<10> kC2CustomLimitRows = customLimitRows(720);
constexpr auto kC2RotaryRows = joined(kC2LimitRows, kC2CustomLimitRows.rows);

// What row 4 of the block is: a linear distance, a rotary transmission ratio, or (gantry frames) the
// main axis's gearing, given by the gantry rows instead of the block's rows 2 to 4.
enum class Gearing { Distance, Ratio, Gantry };

// One axis frame: its prefix, title and table, the block's values, and its own rows before the block
// (the gantry's main axis) and after it.
struct AxisFrame {
    const char* prefix;
    const char* title;
    int tableRows;
    int driveStart, homeStart;
    Gearing gearing;
    double lower, step;  // of row 4, as passed to the adjustment
    const char* unit;    // after a distance: its unit label's name
    const char* ratioTip;
    bool alignedMicrosteps;
    RowSpan<DialogNode> lead, rest;
};

constexpr double kLower32 = 0.00999999977648;  // 0.01 as a float, passed on as it is
constexpr Gearing kDist = Gearing::Distance, kRatio = Gearing::Ratio, kGantry = Gearing::Gantry;

constexpr AxisFrame kAxisFrames[] = {
    {"x", "X Axis:", 5, 0, 0, kDist, 0.01, 0.1, "units23_label", "", false, {}, {}},
    {"y", "Y Axis:", 5, 1, 1, kDist, 0.01, 0.1, "units24_label", "", false, {}, {}},
    {"z", "Z Axis:", 5, 2, 0, kDist, 0.01, 0.1, "units25_label", "", true, {}, {}},
    {"uv", "U/V Gantry Axis:", 8, 5, 5, kGantry, 0, 0, "", "", false, kUvMainAxisRows, kUvGantryRows.rows},
    {"w", "W(Z) Gantry Axis:", 8, 5, 5, kGantry, 0, 0, "", "", false, kWMainAxisRows, kWGantryRows.rows},
    {"c",
     "Tool Orientation C Axis:",
     10,
     3,
     3,
     kRatio,
     0.01,
     0.01,
     "",
     kRatioTip,
     false,
     {},
     kCRotaryRows.rows},
    {"a", "A Axis (Vect. Blend. Interp):", 7, 3, 3, kRatio, 0.01, 0.01, "", "", false, {}, kARotaryRows},
    {"b", "B Axis (Vect. Blend. Interp):", 6, 3, 3, kRatio, 0.01, 0.01, "", "", false, {}, kBRotaryRows},
    {"x2",
     "Second Head X2 Axis:",
     6,
     8,
     0,
     kDist,
     kLower32,
     0.1,
     "units56_label",
     "",
     true,
     {},
     kX2LimitsRows.rows},
    {"y2",
     "Second Head Y2 Axis:",
     6,
     8,
     0,
     kDist,
     kLower32,
     0.1,
     "units57_label",
     "",
     true,
     {},
     kY2LimitsRows.rows},
    {"z2",
     "Second Head Z2 Axis:",
     6,
     8,
     0,
     kDist,
     kLower32,
     0.1,
     "units54_label",
     "",
     true,
     {},
     kZ2LimitsRows.rows},
    {"c2",
     "Second Head C2 Axis:",
     8,
     9,
     3,
     kRatio,
     kLower32,
     kLower32,
     "",
     kRatioTip,
     false,
     {},
     kC2RotaryRows.rows},
};

// Adds a frame's own rows, its prefix standing for "%s" in them.
void addFrameRows(DialogLayout& layout, RowSpan<DialogNode> rows, const Family& frame) {
    for (const DialogNode& row : rows) {
        const DialogNode one[] = {row};
        layout.add(one, frame);
    }
}

// The block's rows 0 and 1 (a gantry's 1 and 2): drive and direction, home input and level.
void addWiringRows(DialogLayout& layout, const AxisFrame& axis, const Family& frame) {
    const int row = axis.gearing == Gearing::Gantry ? 1 : 0;
    const DialogNode rows[] = {
        rowLabel(kAxisTable, row, "IB Drive #"),
        spinField("%s_drive_spinbutton", kAxisTable, row, axis.driveStart, 0, 9, 1, 10, 0)
            .wrap()
            .tooltip(kDriveTip),
        sideBox("%s_inv_dir_box", kAxisTable, row),
        kInvertDirection,
        rowLabel(kAxisTable, row + 1, "Home Sensor Input #"),
        spinField("%s_homesensor_input_spinbutton", kAxisTable, row + 1, axis.homeStart, 0, 1023, 1, 10, 0)
            .wrap()
            .tooltip(kHomeInputTip),
        sideBox("%s_home_state_box", kAxisTable, row + 1),
        kActiveHigh,
    };
    layout.add(rows, frame, kWiringWords);
}

constexpr DialogNode kMicrosteps = widgetRow(K::SpinButton, "%s_microsteps_spinbutton")
                                       .adjust(10, 1, 1000, 1, 1)
                                       .numeric()
                                       .tooltip(kMicrostepsTip);

// The block's rows 2 to 4: steps and microsteps per turn, distance or ratio per turn.
void addGearingRows(DialogLayout& layout, const AxisFrame& axis, const Family& frame) {
    const DialogNode steps[] = {
        rowLabel(kAxisTable, 2, "Steps per motor turn:"),
        spinField("%s_turn_steps_spinbutton", kAxisTable, 2, 200, 10, 16384, 1, 1, 0).tooltip(kStepsTip),
        rowLabel(kAxisTable, 3, "Microsteps per Step:"),
    };
    layout.add(steps, frame);
    if (axis.alignedMicrosteps) {
        // The alignment takes the cell, so the field looks the same as one attached directly.
        const DialogNode aligned[] = {
            rowField(K::Alignment, "", kAxisTable, 3)
                .keyed("%s_microsteps_alignment")
                .align(0.5, 0.5)
                .scale(1, 1),
            kMicrosteps.in("%s_microsteps_alignment"),
        };
        layout.add(aligned, frame);
    } else {
        const DialogNode direct[] = {kMicrosteps.in(kAxisTable).rowField(3)};
        layout.add(direct, frame);
    }
    const bool distance = axis.gearing == Gearing::Distance;
    const DialogNode perTurn[] = {
        rowLabel(kAxisTable, 4, distance ? "Linear Distance per Turn:" : "Transmition Ratio:"),
        distance ? spinField("%s_turn_dist_spinbutton", kAxisTable, 4, 1, axis.lower, 10000, axis.step, 1, 5)
                       .tooltip(kDistanceTip)
                 : spinField("%s_trans_ratio_spinbutton", kAxisTable, 4, 1, axis.lower, 1000, axis.step, 1, 5)
                       .tooltip(axis.ratioTip),
        distance ? unitLabel(kAxisTable, 4, "units").named(axis.unit) : unitLabel(kAxisTable, 4, "X"),
    };
    layout.add(perTurn, frame);
}

// The frame's rows are a family of one member, numbered as the frame table lists it (the block's
// words differ by number) and named by its prefix.
void addAxisFrame(DialogLayout& layout, const AxisFrame& axis) {
    const int number = int(&axis - kAxisFrames) + 1;
    Family frame{number, number};
    frame.names = TextList{&axis.prefix, 1};
    const DialogNode top[] = {
        pageFrame("vbox4", axis.title).keyed("%s_axis_frame"),
        widgetRow(K::Table).keyed(kAxisTable).in("%s_axis_frame").cells(axis.tableRows, 3).border(2),
    };
    layout.add(top, frame);
    addFrameRows(layout, axis.lead, frame);
    addWiringRows(layout, axis, frame);
    if (axis.gearing != Gearing::Gantry) {
        addGearingRows(layout, axis, frame);
    }
    addFrameRows(layout, axis.rest, frame);
}

constexpr DialogNode kAxisPageTop[] = {
    pageRoot("vbox4", "_Axis Parameters", "label4"),
    pageTitle("vbox4", "Axis Parameters:"),
};

constexpr DialogNode kHomingRows[] = {
    pageFrame("vbox4", "Homing Configuration:").keyed("homing_frame").border(4).titleMarkup(),
    widgetRow(K::Alignment)
        .keyed("homing_alignment")
        .in("homing_frame")
        .align(0.5, 0.5)
        .scale(1, 1)
        .alignmentPadding(0, 0, 12, 0),
    widgetRow(K::Table).keyed("homing_table").in("homing_alignment").cells(2, 2),
    rowLabel("homing_table", 0, "Axis Homing Sequence:").align(0, 0.5).justify(-1),
    rowField(K::Entry, "homing_seq_entry", "homing_table", 0).text("ABZ*").invisibleChar(0x2022),
    rowLabel("homing_table", 1, "Fine Tunning:").align(0, 0.5).justify(-1),
    rowBox("fine_tune_box", "homing_table", 1),
    boxButton(K::CheckButton, "fine_tune_home_checkbutton", "fine_tune_box",
              "Fine tune home position using rotor commutation sensors   ")
        .tooltip("Setup required: QorDrive + Brushless/AC motors."),
    widgetRow(K::Button, "setup_home_rotor_pos_button")
        .in("fine_tune_box")
        .pack(false, false)
        .text("Setup Home Rotor Positions")
        .relief(GTK_RELIEF_HALF)
        .noFocusOnClick()
        .tooltip(
            "For QorDrive+Brusless/AC motors only: Use the motor commutation sensors to locate the exact "
            "rotor position and fine tune the homming procedure. IMPORTANT: Axis microsteps MUST be "
            "equal to the number of rotor POLES/2."),
};

}  // namespace
}  // namespace settings_layout::axes

void addAxisParametersPage(DialogLayout& layout) {
    using namespace settings_layout::axes;
    layout.add(kAxisPageTop);
    for (const AxisFrame& axis : kAxisFrames) {
        addAxisFrame(layout, axis);
    }
    layout.add(kHomingRows);
}
