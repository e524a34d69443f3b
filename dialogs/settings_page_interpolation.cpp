// Page 4 of the settings dialog, "Interpolation": the choice of trajectory interpolator, the parameters
// both share, each one's own, and the pulse-mode spline frame that is built hidden and never shown (its
// fields still hold their values, so every Apply passes them on unchanged). The page has no title and
// no handlers; the settings logic fills and reads every named widget.
#include "dialogs/settings_pages.h"
#include "dialogs/settings_rows.h"

// The page's own namespace: the dialog's pages compile in one unity unit, each keeping its helpers.
namespace settings_layout::interpolation {
namespace {

// A table cell given these flags takes a share of surplus space, and its widget fills the cell.
// They serve the x direction on one unit label in each of the common, spline and blending tables,
// and the y direction on rel_speed_box. A GtkTable column grows as soon as one child lying wholly
// inside it asks to expand, so that single label speaks for its column; taking the flag off would
// need another child of the column to carry it.
constexpr int kExpandFill = GTK_EXPAND | GTK_FILL;

// The frames below the first stand 4 pixels apart.
constexpr DialogNode spacedFrame(const char* name, const char* title) {
    // Naming the frame here lets the rows that follow put their table inside it with in(name), so
    // the name has to be the same string in both places. With expand false the frame keeps to the
    // height it needs when the dialog is made taller. The spline, vector blending and hidden
    // pulse-mode frames come from here; frame81 and frame82 call pageFrame directly and keep the
    // packing it gives them.
    return pageFrame("vbox33", title).named(name).pack(false, true, 4);
}

// A radio pair in its row's box: the first made alone (and so selected), the second joining it.
constexpr DialogNode firstRadio(const char* name, const char* box, const char* caption, const char* tooltip) {
    // No group is set, and that is what makes this the first of a pair: GTK puts such a radio
    // button in a new group of its own and turns it on, since a group starts with one active
    // member. The start choices therefore follow from the order of the rows: spline interpolation,
    // full speed rapids, C1 and linear. Swapping two members of a pair would swap the start choice
    // too.
    return boxButton(K::RadioButton, name, box, caption).tooltip(tooltip);
}
// Both members of a pair must share the box and the group, or they would not exclude each other.
// The last argument is the widget name of the first member, spelled exactly as in its own row:
// spline_c2_radiobutton passes spline_c1_radiobutton, for example. In the list below, the member
// named here stands ahead of the one that joins it.
constexpr DialogNode secondRadio(const char* name, const char* box, const char* caption, const char* tooltip,
                                 const char* first) {
    // The node comes back by value, so adding the group changes this copy alone. Whatever is
    // altered in firstRadio, such as the packing or the tooltip, reaches both members of the four
    // pairs.
    return firstRadio(name, box, caption, tooltip).group(first);
}

// A parent stands ahead of the rows that name it: page, frame, table, box, then field. The numbers
// of a spin field are table row, start value, lower and upper limit, arrow step, page step and
// decimals, so the filter precision sits in row 0, starts at 0.05, runs from 0.01 to 10, moves by
// 0.05 or 1 and shows 4 decimals. The counts in cells() cover the rows used: the blending table
// has 7 for rows 0 to 6, the last being attach(1, 2, 6, 7). Add a row and raise the count with it.
constexpr DialogNode kInterpolationRows[] = {
    pageRoot("vbox33", "_Interpolation", "label6"),

    pageFrame("vbox33", "Interpolation Mode:")
        .named("frame81")
        .title("Interpolation Mode:", "interp_mode_label"),
    widgetRow(K::HBox).keyed("interp_mode_box").in("frame81").spacing(6).border(4),
    firstRadio("spline_interp_radiobutton", "interp_mode_box", "Spline Interpolator (XYZ+C)",
               "Choose spline interpolation."),
    secondRadio("vector_blending_interp_radiobutton", "interp_mode_box",
                "Vector Blending multi-axis (XYZ+ABC) Interpolator",
                "Choose vector blending multi-axis interpolator.", "spline_interp_radiobutton"),

    pageFrame("vbox33", "Common Parameters:").named("frame82"),
    widgetRow(K::Table).keyed("interp_common_table").in("frame82").cells(4, 3),
    rowLabel("interp_common_table", 0, "Filter Precision:"),
    spinField("filter_precision_spinbutton", "interp_common_table", 0, 0.05, 0.01, 10, 0.05, 1, 4)
        .tooltip("Precision of a high pass filter used to remove superfluous points from all lines."),
    rowUnit("interp_common_table", 0, "units").named("units32_label").options(kExpandFill, 0),
    rowLabel("interp_common_table", 1, "Min Edge Angle:"),
    spinField("min_edge_angle_spinbutton", "interp_common_table", 1, 22.5, 0.001, 45, 0.1, 1, 3)
        .tooltip("Minimum angle considered as a corner or sharp edge."),
    rowUnit("interp_common_table", 1, "Deg"),
    rowLabel("interp_common_table", 2, "Edge/Corner Delay:"),
    spinField("corner_delay_spinbutton", "interp_common_table", 2, 30, 0, 100000, 1, 1, 3)
        .tooltip("Insert a pause at each sharp edge / corner."),
    rowUnit("interp_common_table", 2, "ms"),
    rowLabel("interp_common_table", 3, "Relative Speed Control:"),
    rowBox("rel_speed_box", "interp_common_table", 3).options(GTK_FILL, kExpandFill),
    firstRadio("rel_speed_g1_radiobutton", "rel_speed_box",
               "Full speed rapids (only reduce speed on G1,G2,G3)",
               "Speed control bar is not applied during rapid moves"),
    secondRadio("rel_speed_g0_radiobutton", "rel_speed_box", "Reduce rapids speed (G0)",
                "Speed control bar is also applied during rapid moves (G0)", "rel_speed_g1_radiobutton"),

    spacedFrame("frame78", "Spline Interpolator Parameters:"),
    widgetRow(K::Table).keyed("interp_spline_table").in("frame78").cells(6, 3),
    rowLabel("interp_spline_table", 0, "Spline Level:"),
    rowBox("spline_level_box", "interp_spline_table", 0),
    firstRadio("spline_c1_radiobutton", "spline_level_box", "C1", "First Derivate Smoothing"),
    secondRadio("spline_c2_radiobutton", "spline_level_box", "C2", "First & Second Derivate Smoothing",
                "spline_c1_radiobutton"),
    rowLabel("interp_spline_table", 1, "Curvature/Speed Control:"),
    rowBox("curvature_box", "interp_spline_table", 1),
    firstRadio("curvature_linear_radiobutton", "curvature_box", "Linear", "First Derivate Smoothing"),
    secondRadio("curvature_quad_radiobutton", "curvature_box", "Quadratic",
                "First & Second Derivate Smoothing", "curvature_linear_radiobutton"),
    rowLabel("interp_spline_table", 2, "Smooth Tolerance:"),
    spinField("smooth_tolerance_spinbutton", "interp_spline_table", 2, 0.15, 0.001, 100, 0.05, 1, 4)
        .tooltip(
            "Line smoothing tolerance: the maximum distance a curve can move away from the original line."),
    rowUnit("interp_spline_table", 2, "units").named("units29_label").options(kExpandFill, 0),
    rowLabel("interp_spline_table", 3, "Smooth Check Distance:"),
    spinField("smooth_check_dist_spinbutton", "interp_spline_table", 3, 1, 0.1, 1000, 0.1, 1, 4)
        .tooltip("Check the tolerance at every point far away this distance."),
    rowUnit("interp_spline_table", 3, "units").named("units30_label"),
    rowLabel("interp_spline_table", 4, "Smooth Level:"),
    spinField("smooth_level_spinbutton", "interp_spline_table", 4, 4, 0, 16, 1, 1, 0)
        .wrap()
        .tooltip("Level of the low pass filter applied to speed."),
    rowLabel("interp_spline_table", 5, "Round Corner's distance:"),
    // The step is 0.01 as a float, passed on as it is.
    spinField("round_corners_spinbutton", "interp_spline_table", 5, 0, 0, 2.5, 0.00999999977648, 1, 4)
        .tooltip("Round corners at specified distance (less than 0.5 = disabled)."),
    rowUnit("interp_spline_table", 5, "units").named("units31_label"),

    spacedFrame("frame80", "Vector Blending Interpolator Parameters:"),
    widgetRow(K::Alignment).keyed("vector_blending_alignment").in("frame80").align(0.5, 0.5).scale(1, 1),
    widgetRow(K::Table).keyed("interp_blending_table").in("vector_blending_alignment").cells(7, 3).border(4),
    rowLabel("interp_blending_table", 0, "Working Acceleration Time:"),
    spinField("working_acc_time_spinbutton", "interp_blending_table", 0, 150, 20, 30000, 1, 1, 0)
        .tooltip("Acceleration/Deceleration time used while performing precision movements (G1/G2/G3)."),
    rowUnit("interp_blending_table", 0, "ms").options(kExpandFill, 0),
    rowLabel("interp_blending_table", 1, "Dynamic  Accel. Time:"),
    rowBox("dynamic_accel_box", "interp_blending_table", 1),
    boxButton(K::CheckButton, "dynamic_wrk_acc_time_checkbutton", "dynamic_accel_box",
              "Calculate working acceleration time according to speed and acceleration =")
        .tooltip("Dynamicaly calculate acceleration time for each line according to the line's max speed and "
                 "acceleration."),
    // The bound and step are 0.00001 and 0.1 as floats, passed on as they are.
    widgetRow(K::SpinButton, "vec_blend_accel_spinbutton")
        .in("dynamic_accel_box")
        .pack(true, true)
        .adjust(2, 9.99999974738e-06, 50, 0.10000000149, 1)
        .digits(5)
        .numeric()
        .tooltip(
            "acc-time = line-max-speed / acceleration. If acc-tine < work-acc-time then use work-acc-time"),
    rowUnit("interp_blending_table", 1, "m/s2"),
    rowLabel("interp_blending_table", 2, "Rapids Acceleration Time:"),
    spinField("rapids_acc_time_spinbutton", "interp_blending_table", 2, 300, 20, 10000, 1, 1, 0)
        .tooltip("Acceleration/Deceleration time used while performing rapid movements (G0)."),
    rowUnit("interp_blending_table", 2, "ms"),
    rowLabel("interp_blending_table", 3, "Edge Blend Precision:"),
    spinField("edge_blend_precision_spinbutton", "interp_blending_table", 3, 50, 0, 100, 1, 1, 0)
        .tooltip("Edge Blending Precision (0 = faster - 100 = slower)"),
    rowUnit("interp_blending_table", 3, "%"),
    rowLabel("interp_blending_table", 4, "Curve Blend Precision:"),
    // Up to 250, whatever its tooltip says.
    spinField("curve_blend_precision_spinbutton", "interp_blending_table", 4, 25, 0, 250, 1, 1, 0)
        .tooltip("Curve Blending Precision (0 = faster - 100 = slower)"),
    rowUnit("interp_blending_table", 4, "%"),
    rowLabel("interp_blending_table", 5, "Max Curve Blend Radius:"),
    spinField("curve_blend_radius_spinbutton", "interp_blending_table", 5, 5, 0, 100, 0.1, 1, 4)
        .tooltip("Line smoothing radius: maximum distance used to start blending curve edges ."),
    rowUnit("interp_blending_table", 5, "mm"),  // a fixed text, not one of the unit labels the logic rewrites
    rowLabel("interp_blending_table", 6, "Preadjust Speed:"),
    widgetRow(K::CheckButton, "preadjust_speed_checkbutton")
        .in("interp_blending_table")
        .attach(1, 2, 6, 7)
        .options(GTK_FILL, 0)
        .text("Adjust speed to path curvature."),

    spacedFrame("frame79", "Spline Interpolator using Pulse-Mode Cards:").hidden(),
    widgetRow(K::Table).keyed("interp_pulse_mode_table").in("frame79").cells(2, 3).border(4),
    rowLabel("interp_pulse_mode_table", 0, "Base Increment:"),
    // Step 0: the arrows leave it as it is, while Page Up and Page Down move it by 1.
    spinField("interp_base_spinbutton", "interp_pulse_mode_table", 0, 0.1, 0.001, 100, 0, 1, 4)
        .tooltip("Curve Interpolation Base Distance, used at slow speeds."),
    rowLabel("interp_pulse_mode_table", 1, "Increment Factor:"),
    spinField("interp_factor_spinbutton", "interp_pulse_mode_table", 1, 0.8, 0, 100, 0.05, 1, 4)
        .tooltip("Curve Interpolation factor, to increase the interpolation distance according to speed."),
};

}  // namespace
}  // namespace settings_layout::interpolation

// The whole page is one fixed list with literal names, so a single add is enough; no row is
// repeated for numbered members as on the input and output page. The function stands outside the
// page's namespace, which leaves it as the one name here that other units can link to.
void addInterpolationPage(DialogLayout& layout) {
    // The array lives in an unnamed namespace inside settings_layout::interpolation, and the
    // qualified name reaches through it. Spelling the path out, instead of opening the namespace,
    // keeps helpers such as firstRadio or kExpandFill from meeting names of another page in the
    // same unity unit.
    layout.add(settings_layout::interpolation::kInterpolationRows);
}
