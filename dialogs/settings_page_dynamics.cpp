// Page 3 of the settings dialog, "Dynamics": the speeds of homing, of ordinary, rapid and manual moves
// and of curves, then each linear axis's motor speed, acceleration, torque/frequency curve and
// resonance filter, and the rotary axes' speeds. The X, Y and Z frames are one template with the axis's
// prefix in its names ("%s") and a table of what differs between them. The settings logic fills and
// reads the values and redraws the curves; the builder gives limits, start values and ruler ranges.
#include "dialogs/settings_pages.h"
#include "dialogs/settings_rows.h"

// The page's own namespace: the dialog's pages compile in one unity unit, each keeping its helpers.
namespace settings_layout::dynamics {
namespace {

// GTK_EXPAND claims a share of the table's spare room and GTK_FILL stretches the widget into it.
// The General Setup page defines the same name in settings_layout; in one unity unit the two can
// coexist only because this one sits in the nested dynamics namespace.
constexpr int kExpandFill = GTK_EXPAND | GTK_FILL;
// Used both as the table's key and as the parent of its cells, so the two spellings cannot drift
// apart.
constexpr const char* kVelocity = "velocity_table";

// The velocity table holds two label, field and unit triples side by side: column is 0 or 3.
constexpr DialogNode labelAt(int column, int row, const char* text) {
    // rowLabel takes only a row, so attach sets the column. Its edges run left, right, top,
    // bottom: labelAt(3, 4, ...) covers columns 3 to 4 and rows 4 to 5, which is one cell.
    return rowLabel(kVelocity, row, text).attach(column, column + 1, row, row + 1);
}
// The column is the unit's own cell, not the start of its triple: 2 on the left side and 5 on the
// right.
constexpr DialogNode unitAt(int column, int row, const char* text) {
    return rowUnit(kVelocity, row, text).attach(column, column + 1, row, row + 1);
}
// A field of the velocity table: horizontal FILL only, unless it is given more.
constexpr DialogNode speedField(const char* name, int column, int row, double value, double lower,
                                double upper, double step, double page, int digits) {
    // The numbers go on in the order start value, lower, upper, step, page and decimals. The
    // vertical option is 0, so a field keeps its natural height when the row is taller.
    return spinField(name, kVelocity, row, value, lower, upper, step, page, digits)
        .attach(column, column + 1, row, row + 1)
        .options(GTK_FILL, 0);
}
// The speeds in m/min that start, stop and limit moves.
constexpr DialogNode moveSpeed(const char* name, int column, int row, const char* tooltip) {
    // Starts at 1 and runs from 0 to 10000, with arrow steps of 1, page steps of 10 and three
    // decimals. Zero is within the range, so whatever reads these fields can receive it.
    return speedField(name, column, row, 1, 0, 10000, 1, 10, 3).tooltip(tooltip);
}

// Besides the Velocity frame, this array creates vbox5, the page's root that the axis and rotary
// frames are packed into, so it has to be added first. cells takes rows before columns: six rows
// for row numbers 0 to 5. The two diameter rows pair a size with a speed: at the start values,
// curves under 10 units run at 5 m/min and those over 80 at 30 m/min.
constexpr DialogNode kVelocityRows[] = {
    pageRoot("vbox5", "_Dynamics", "label5"),
    pageTitle("vbox5", "Dynamics:"),
    pageFrame("vbox5", "Velocity:").keyed("velocity_frame"),
    widgetRow(K::Table).keyed(kVelocity).in("velocity_frame").cells(6, 7).border(2),

    labelAt(0, 0, "Home Speed:"),
    moveSpeed("home_speed_spinbutton", 1, 0, "Move home/origin reset speed in RPM."),
    unitAt(2, 0, "m/min").options(kExpandFill, 0),
    labelAt(3, 0, "Rotational Axies Relative Speed:").options(kExpandFill, 0).justify(-1),
    // Its page increment is 0, so Page Up and Page Down leave it as it is.
    speedField("home_rot_rel_speed_spinbutton", 4, 0, 5, 0.1, 100, 0.1, 0, 1)
        .tooltip("Percentage of the axis maximum rotation while homing."),
    unitAt(5, 0, "%").options(kExpandFill, 0).justify(-1),

    labelAt(0, 1, "Start Speed:"),
    moveSpeed("start_speed_spinbutton", 1, 1, "Initial move speed."),
    unitAt(2, 1, "m/min"),
    labelAt(3, 1, "Rapids Start Speed:"),
    moveSpeed("rapids_start_speed_spinbutton", 4, 1, "Initial move speed during rapid movements.")
        .options(kExpandFill, 0)
        .size(107, -1),
    unitAt(5, 1, "m/min").options(kExpandFill, 0),

    labelAt(0, 2, "Stop Speed:"),
    moveSpeed("stop_speed_spinbutton", 1, 2, "End move speed."),
    unitAt(2, 2, "m/min"),
    labelAt(3, 2, "Rapids Stop Speed:"),
    moveSpeed("rapids_stop_speed_spinbutton", 4, 2, "Final speed during rapid movements, before stopping..")
        .options(kExpandFill, 0),
    unitAt(5, 2, "m/min").options(kExpandFill, 0),

    labelAt(0, 3, "Manual Move Max Speed:"),
    moveSpeed("manual_speed_spinbutton", 1, 3, "Max. speed during manual moves."),
    unitAt(2, 3, "m/min").attach(2, 6, 3, 4),

    labelAt(0, 4, "Min. Diameter:"),
    speedField("min_diameter_spinbutton", 1, 4, 10, 0.01, 10000, 0.1, 1, 4)
        .tooltip("Minimum diameter used to define slow speed zones."),
    unitAt(2, 4, "units").named("units27_label"),
    labelAt(3, 4, "  Min D. speed = "),
    speedField("min_diameter_speed_spinbutton", 4, 4, 5, 0.001, 100, 0.1, 1, 3)
        .options(kExpandFill, 0)
        .tooltip("Speed used on curves with a diameter below min. diameter."),
    unitAt(5, 4, "m/min"),

    labelAt(0, 5, "Max. Diameter:"),
    speedField("max_diameter_spinbutton", 1, 5, 80, 0.01, 10000, 0.1, 1, 4)
        .tooltip("Maximum diameter used to define high speed zones."),
    unitAt(2, 5, "units").named("units28_label"),
    labelAt(3, 5, "  Max D. speed = "),
    // The step is 0.1 as a float, passed on as it is: 30 steps up to 30.100.
    speedField("max_diameter_speed_spinbutton", 4, 5, 30, 0, 200, 0.10000000149, 1, 3)
        .options(kExpandFill, 0)
        .tooltip("Speed used on curves with a diameter above max. diameter."),
    unitAt(5, 5, "m/min"),
};

// One linear axis's frame; "%s" is the axis's prefix, the values are X's (kAxisDifferences).
constexpr const char* kAxisTable = "%s_dynamics_table";
// The prefix belongs in container keys as well as in widget names: "y_curve_table" is then the
// parent of Y's rulers and curve alone. A key without "%s" would be shared by the three frames.
constexpr const char* kCurveTable = "%s_curve_table";
// Holds the motor speed, the text "rpm = " and the resulting linear speed, so that the row reads
// as an equation ending in its m/min unit.
constexpr const char* kSpeedBox = "%s_max_speed_box";
// Holds the filter switch, the frequency, "+/-", the bandwidth and "rpm", which read as one phrase
// in that order.
constexpr const char* kResonanceBox = "%s_resonance_box";

// The rows that vary between axes are constants of their own, because kAxisDifferences derives its
// replacements from them. A replacement made this way keeps the name, parent and cell of the
// original and changes just the chained setting.
constexpr DialogNode kAxisFrame = pageFrame("vbox5", "X/U Axis:").keyed("%s_dynamics_frame");
// X and Y start at 5 and may go down to 0. Z's replacement starts at 5.2 with a lower limit of
// 0.1, so zero cannot be entered there.
constexpr DialogNode kAcceleration = spinField("%s_max_acc_spinbutton", kAxisTable, 1, 5, 0, 50, 0.1, 1, 2)
                                         .tooltip("Maximum peak acceleration.");
constexpr DialogNode kDeceleration = spinField("%s_max_decel_spinbutton", kAxisTable, 2, 8, 0, 50, 0.1, 1, 2)
                                         .tooltip("Maximum peak deceleration/break.");
// Spans rows 3 and 4, because column 0 stacks the "Torque/Frequency" label above the Edit Table
// button beside it. Inside, the 2 by 2 cells hold the "T" corner, the frequency ruler on top, the
// torque ruler at the left and the curve in the remaining cell.
constexpr DialogNode kCurveTableRow = widgetRow(K::Table)
                                          .keyed(kCurveTable)
                                          .in(kAxisTable)
                                          .attach(1, 2, 3, 5)
                                          .options(GTK_FILL, GTK_FILL)
                                          .cells(2, 2);
// The scale of 0 to 3000 is the same for X, Y and Z; their rulers differ in the third number
// alone.
constexpr DialogNode kFrequencyRuler = widgetRow(K::HRuler, "%s_freq_torque_hruler")
                                           .in(kCurveTable)
                                           .attach(1, 2, 0, 1)
                                           .options(GTK_FILL, GTK_FILL)
                                           .ruler(0, 3000, 940.984, 3000)
                                           .tooltip("Motor rotation frequency.");
// The torque runs from 10 at the top down to 0.
constexpr DialogNode kTorqueRuler = widgetRow(K::VRuler, "%s_freq_torque_vruler")
                                        .in(kCurveTable)
                                        .attach(0, 1, 1, 2)
                                        .options(GTK_FILL, GTK_FILL)
                                        .size(18, 200)
                                        .ruler(10, 0, 2.65, 10)
                                        .tooltip("Motor torque.");
// Covers the field and the unit column together, since the box carries its own "rpm" label at the
// end. Y and Z change only how the cell expands and fills.
constexpr DialogNode kResonanceBoxRow =
    widgetRow(K::HBox).keyed(kResonanceBox).in(kAxisTable).attach(1, 3, 5, 6).options(kExpandFill, 0);
// X starts at 500. Y and Z both start at 3000 through a single difference that covers members 2 to
// 3; the limits of 1 and 10000 stay the same.
constexpr DialogNode kResonanceFrequency = widgetRow(K::SpinButton, "%s_resonance_freq_spinbutton")
                                               .in(kResonanceBox)
                                               .pack(true, true)
                                               .adjust(500, 1, 10000, 1, 10)
                                               .numeric()
                                               .tooltip("Avoid motor's resonance frequency.");

// This list is expanded once for each linear axis. Rows written in place are identical on all of
// them; to make one differ, move it into a constant and add an entry to kAxisDifferences. Each
// container stands before the rows that go into it, and box contents are listed from left to
// right.
constexpr DialogNode kAxisRows[] = {
    kAxisFrame,
    widgetRow(K::Table).keyed(kAxisTable).in("%s_dynamics_frame").cells(6, 3).border(2),

    rowLabel(kAxisTable, 0, "Max Speed:"),
    rowBox(kSpeedBox, kAxisTable, 0),
    widgetRow(K::SpinButton, "%s_max_speed_rpm_spinbutton")
        .in(kSpeedBox)
        .pack(true, true)
        .adjust(3000, 1, 10000, 1, 10)
        .numeric()
        .tooltip("Maximum motor rotation speed."),
    widgetRow(K::Label).in(kSpeedBox).pack(false, false).text("rpm = ").justify(GTK_JUSTIFY_CENTER),
    // Written by the speed handler only.
    widgetRow(K::Entry, "%s_max_speed_entry")
        .in(kSpeedBox)
        .pack(false, true)
        .readOnly()
        .tooltip("Maximum axis linear speed."),
    rowUnit(kAxisTable, 0, "m/min"),

    rowLabel(kAxisTable, 1, "Max Acceleration:"),
    kAcceleration,
    rowUnit(kAxisTable, 1, "m/s2"),
    rowLabel(kAxisTable, 2, "Max Deceleration:"),
    kDeceleration,
    rowUnit(kAxisTable, 2, "m/s2"),

    rowLabel(kAxisTable, 3, "Torque/Frequency\nTable:").justify(GTK_JUSTIFY_RIGHT),
    kCurveTableRow,
    widgetRow(K::Label)
        .in(kCurveTable)
        .attach(0, 1, 0, 1)
        .options(GTK_FILL, 0)
        .text("T")
        .justify(GTK_JUSTIFY_CENTER),
    kFrequencyRuler,
    kTorqueRuler,
    widgetRow(K::DrawingArea, "%s_torque_freq_curve")
        .in(kCurveTable)
        .attach(1, 2, 1, 2)
        .options(kExpandFill, kExpandFill),
    rowUnit(kAxisTable, 3, "rpm").attach(2, 3, 3, 5).options(GTK_FILL, GTK_FILL).align(0, 0),
    widgetRow(K::Button, "edit_%s_ft_table_button")
        .in(kAxisTable)
        .attach(0, 1, 4, 5)
        .options(0, 0)
        .text("Edit Table")
        .tooltip("Edit this frequency/torque table."),

    rowLabel(kAxisTable, 5, "Resonance:"),
    kResonanceBoxRow,
    boxButton(K::CheckButton, "%s_resonance_filter_checkbutton", kResonanceBox, "Filter resonance frequency:")
        .tooltip("Enable resonance frequency filter."),
    kResonanceFrequency,
    widgetRow(K::Label).in(kResonanceBox).pack(false, false).text("+/-"),
    widgetRow(K::SpinButton, "%s_resonance_bandwidth_spinbutton")
        .in(kResonanceBox)
        .pack(true, true)
        .adjust(50, 1, 100, 1, 10)
        .numeric()
        .tooltip("Motor resonance bandwidth."),
    widgetRow(K::Label).in(kResonanceBox).pack(false, false).text("rpm").justify(GTK_JUSTIFY_CENTER),
};

// The order matters twice: it is the order of the frames on the page, and it gives the member
// numbers that kAxisDifferences counts from 1. Putting a name before "y" would shift the Y and Z
// differences onto the wrong axes.
constexpr const char* const kLinearAxes[] = {"x", "y", "z"};
// A family of names fills "%s", so "%s_max_acc_spinbutton" becomes "x_max_acc_spinbutton", then
// the y and z versions.
constexpr Family kLinearFrames = namedMembers(kLinearAxes);

// Where the Y (2) and Z (3) frames depart from X's.
constexpr FamilyDifference kAxisDifferences[] = {
    {2, 2, kAxisFrame.title("Y Axis:")},
    {3, 3, kAxisFrame.title("Z Axis:")},
    {3, 3, kAcceleration.adjust(5.2, 0.1, 50, 0.1, 1)},
    {3, 3, kDeceleration.adjust(8, 0.1, 50, 0.1, 1)},
    {2, 3, kResonanceFrequency.adjust(3000, 1, 10000, 1, 10)},
    {2, 2, kFrequencyRuler.ruler(0, 3000, 102.606, 3000)},
    {3, 3, kFrequencyRuler.ruler(0, 3000, 260.417, 3000)},
    {2, 2, kTorqueRuler.ruler(10, 0, 0.0497512, 10)},
    {3, 3, kTorqueRuler.ruler(10, 0, 18.8, 10)},
    {2, 2, kCurveTableRow.size(318, 218)},
    {2, 2, kResonanceBoxRow.options(GTK_FILL, kExpandFill)},
    {3, 3, kResonanceBoxRow.options(GTK_FILL, GTK_FILL)},
};

// A rotary axis's maximum motor speed.
constexpr DialogNode rotationSpeed(const char* name, const char* table, int row) {
    // Whole rpm, with the same start value and limits as the linear axes' motor speed. The lower
    // limit of 1 keeps zero out.
    return spinField(name, table, row, 3000, 1, 10000, 1, 10, 0).tooltip("Maximum motor rotation speed.");
}

// C starts with X's 5 and 8 for acceleration and deceleration, but these are angular, in Rad/s2,
// and may reach 10000 instead of 50. A and B share one frame and have only a maximum speed. A GTK
// table column expands as soon as one of its cells does, so the expanding option on the first unit
// serves the whole column.
constexpr DialogNode kRotaryRows[] = {
    pageFrame("vbox5", "Tool orientation C Axis:").keyed("c_dynamics_frame"),
    widgetRow(K::Table).keyed("c_dynamics_table").in("c_dynamics_frame").cells(3, 3).border(2),
    rowLabel("c_dynamics_table", 0, "Max Speed:"),
    rotationSpeed("c_max_speed_rpm_spinbutton", "c_dynamics_table", 0),
    rowUnit("c_dynamics_table", 0, "rpm").options(kExpandFill, 0),
    rowLabel("c_dynamics_table", 1, "Max Acceleration:"),
    spinField("c_max_acc_spinbutton", "c_dynamics_table", 1, 5, 0, 10000, 0.1, 1, 2)
        .tooltip("Maximum peak angular acceleration."),
    rowUnit("c_dynamics_table", 1, "Rad/s2"),
    rowLabel("c_dynamics_table", 2, "Max Deceleration:"),
    spinField("c_max_decel_spinbutton", "c_dynamics_table", 2, 8, 0, 10000, 0.1, 1, 2)
        .tooltip("Maximum peak angular deceleration."),
    rowUnit("c_dynamics_table", 2, "Rad/s2"),

    pageFrame("vbox5", "Rotation A/B Axis (available with Vect. Blending Interpolator):")
        .keyed("ab_dynamics_frame"),
    widgetRow(K::Table).keyed("ab_dynamics_table").in("ab_dynamics_frame").cells(2, 3).border(2),
    rowLabel("ab_dynamics_table", 0, "A Axis Max Speed:"),
    rotationSpeed("a_max_speed_rpm_spinbutton", "ab_dynamics_table", 0),
    rowUnit("ab_dynamics_table", 0, "rpm").options(kExpandFill, 0),
    rowLabel("ab_dynamics_table", 1, "B Axis Max Speed:"),
    rotationSpeed("b_max_speed_rpm_spinbutton", "ab_dynamics_table", 1),
    rowUnit("ab_dynamics_table", 1, "rpm"),
};

}  // namespace
}  // namespace settings_layout::dynamics

// The using directive stays inside the function, so the page's short constant names do not spill
// into the other pages of the unity unit.
void addDynamicsPage(DialogLayout& layout) {
    using namespace settings_layout::dynamics;
    // The order of the calls is the order of the frames from top to bottom. The middle call turns
    // the one axis template into three frames, applying the differences for Y and Z.
    layout.add(kVelocityRows).add(kAxisRows, kLinearFrames, kAxisDifferences).add(kRotaryRows);
}
