/*
 * Describes the image engraving dialog as constant tables of widgets, keys and signals, and builds
 * the window from them on request. Small helpers turn a name, a row number and a few values into
 * complete widget rows, so that the three framed forms share one grid of caption, field and unit.
 * The tables refer to widgets by name, so a name changed in one row must be changed wherever it
 * serves as parent, group leader, or key or signal target. engraveDialogLayout gathers the tables
 * and create_engrave_dialog passes them to the builder.
 */
#include "dialogs/engrave_dialog.h"

#include "dialogs/dialog_builder.h"
#include "dialogs/dialog_form_rows.h"

namespace engrave_layout {
namespace {

using K = WidgetKind;

// Row numbers count from 0 within the named table: row 2 puts the caption between top edge 2 and
// bottom edge 3 in column 0.
constexpr DialogNode caption(const char* name, const char* table, int row, const char* text) {
    return widgetRow(K::Label, name).in(table).rowLabel(row).text(text);
}

// Shares its row number with the caption and field beside it; renumbering a line of the form means
// changing all of them together.
constexpr DialogNode unit(const char* name, const char* table, int row, const char* text) {
    return widgetRow(K::Label, name).in(table).rowUnit(row).text(text);
}

// The three coordinates of a row, between its caption and its unit.
constexpr DialogNode axesBox(const char* name, const char* table, int row) {
    // The box stands in for a single field, so it gets the expanding middle column and the unit
    // label still fits to its right.
    return widgetRow(K::HBox, name).in(table).rowField(row);
}

// Choices across columns 1 to 3 of a row.
constexpr DialogNode choicesBox(const char* name, const char* table, int row) {
    // The numbers are cell edges: 1 to 3 covers the field and unit columns, so a row holding this
    // box has no room for a unit label.
    return widgetRow(K::HBox, name).in(table).attach(1, 3, row, row + 1).options(GTK_FILL, 0).spacing(5);
}

// Sets the numbers and the tooltip but no parent or position, so each caller must add in() and a
// placement. The page increment is fixed at 1, whatever the step.
constexpr DialogNode spin(const char* name, double value, double lower, double upper, double step, int digits,
                          const char* tooltip) {
    return widgetRow(K::SpinButton, name)
        .adjust(value, lower, upper, step, 1)
        .digits(digits)
        .numeric()
        .tooltip(tooltip);
}
// The overloads differ only by one argument, so count the numbers: here the fourth is the digits,
// not the step. Contrast passes 50, 0, 100, 1 and gets one decimal with a step of 0.1, while the
// tool number passes 1, 0, 5, 1, 0 and gets whole numbers with a step of 1.
constexpr DialogNode spin(const char* name, double value, double lower, double upper, int digits,
                          const char* tooltip) {
    return spin(name, value, lower, upper, 0.1, digits, tooltip);
}

// A coordinate of the centre or the dimensions, between its axis caption and the next.
constexpr DialogNode axisLabel(const char* name, const char* box, const char* text) {
    // Packed without expanding, so the label keeps its natural width and the fields beside it
    // share what is left. The space that starts each text parts it from the field before.
    return widgetRow(K::Label, name).in(box).pack(false, false).text(text);
}
// The parent is fixed to the centre row's box, so this helper serves that row alone. The range is
// symmetric, as a centre may lie on either side of the origin.
constexpr DialogNode centreField(const char* name) {
    return spin(name, 0, -10000, 10000, 5, "Image Center.").in("hbox164").pack(true, true);
}
// Differs from centreField in its lower bound of 0: a size cannot be negative, though it may be
// zero. Five digits allow finer typed values than the 0.1 step of the arrows.
constexpr DialogNode dimensionField(const char* name) {
    return spin(name, 0, 0, 10000, 5, "Image/Engraving Dimensions.").in("hbox165").pack(true, true);
}

constexpr DialogNode choice(K kind, const char* name, const char* box, const char* text,
                            const char* tooltip) {
    // pack(false, false) only restates the defaults, so a caller may also pass a table as box and
    // add attach() and options() afterwards, as the two check buttons do.
    return widgetRow(kind, name).in(box).pack(false, false).text(text).tooltip(tooltip);
}

// Adds the frame to vbox25, where the frames stack in the order of their rows and share spare
// height. The border is left to the caller.
constexpr DialogNode frame(const char* name, const char* title, const char* titleName) {
    return widgetRow(K::Frame, name).in("vbox25").pack(true, true).title(title, titleName);
}

// rows is a count while the helpers take indexes, so the last row is one less: table70 has 8 rows
// and its Back Z line uses row 7.
constexpr DialogNode formTable(const char* name, const char* frameName, int rows) {
    return widgetRow(K::Table, name).in(frameName).cells(rows, 3).border(6);
}

// Parents stand above their children and radio leaders above the buttons that name them; keep that
// order when adding rows. Within a box the order also sets the layout, so each axis label comes
// just before its field. A radio leader has no group() of its own, and GTK starts a new group with
// its first button selected: Disabled, 2.5D Milling and UniDirectional.
constexpr DialogNode kEngraveRows[] = {
    widgetRow(K::Dialog, "engrave_dialog").title("Image Engraving:").typeHint(GDK_WINDOW_TYPE_HINT_DIALOG),
    widgetRow(K::DialogBox, "dialog_vbox6").in("engrave_dialog"),
    widgetRow(K::VBox, "vbox25").in("dialog_vbox6").pack(true, true),
    widgetRow(K::Label, "label16246")
        .in("vbox25")
        .pack(false, false)
        .miscPadding(0, 6)
        .text("Image Engraving:"),

    frame("frame66", "Image Dimensions:", "label16251").border(2),
    formTable("table69", "frame66", 5),
    caption("label16369", "table69", 0, "Change:"),
    choice(K::CheckButton, "keep_dim_checkbutton", "table69", "Keep Existing Dimensions",
           "Maintain existing dimensions (defined with drag & rotate)")
        .attach(1, 3, 0, 1)
        .options(GTK_FILL, 0)
        .active(),
    caption("label1617", "table69", 1, "Center Position:"),
    axesBox("hbox164", "table69", 1),
    axisLabel("label1618", "hbox164", " X:"),
    centreField("x_pos_spinbutton"),
    axisLabel("label1619", "hbox164", " Y:"),
    centreField("y_pos_spinbutton"),
    axisLabel("label1620", "hbox164", " Z:"),
    centreField("z_pos_spinbutton"),
    unit("units1_label", "table69", 1, "units"),
    caption("label1621", "table69", 2, "Dimensions:"),
    axesBox("hbox165", "table69", 2),
    axisLabel("label1622", "hbox165", " X:"),
    dimensionField("x_dim_spinbutton"),
    axisLabel("label1623", "hbox165", " Y:"),
    dimensionField("y_dim_spinbutton"),
    axisLabel("label1624", "hbox165", " Z:"),
    dimensionField("z_dim_spinbutton"),
    unit("units2_label", "table69", 2, "units"),
    caption("label1625", "table69", 3, "Rotation:"),
    spin("rot_spinbutton", 0, -180, 180, 2, "Rotation angle.").in("table69").rowField(3).wrap(),
    unit("label1628", "table69", 3, "Deg."),
    caption("label16362", "table69", 4, "Mirror:"),
    choicesBox("hbox170", "table69", 4),
    choice(K::RadioButton, "mirror_none_radiobutton", "hbox170", "Disabled", "Mirror Disabled"),
    choice(K::RadioButton, "mirror_x_radiobutton", "hbox170", "Mirror X", "Mirror X Axis")
        .group("mirror_none_radiobutton"),
    choice(K::RadioButton, "mirror_y_radiobutton", "hbox170", "Mirror Y", "Mirror Y Axis")
        .group("mirror_none_radiobutton"),
    choice(K::RadioButton, "mirror_both_radiobutton", "hbox170", "Mirror Both", "Mirror Both Axis")
        .group("mirror_none_radiobutton"),

    frame("frame72", "Image Settings:", "label16368").border(2),
    formTable("table79", "frame72", 3),
    caption("label16363", "table79", 0, "Invert:"),
    choice(K::CheckButton, "invert_checkbutton", "table79", "Invert Image", "Engrave Negative Image")
        .attach(1, 3, 0, 1)
        .options(GTK_FILL, 0),
    caption("label16364", "table79", 1, "Contrast:"),
    spin("contrast_spinbutton", 50, 0, 100, 1, "Contrast.").in("table79").rowField(1),
    unit("label16366", "table79", 1, "%"),
    caption("label16365", "table79", 2, "Brightness:"),
    spin("brightness_spinbutton", 50, 0, 100, 1, "Brightness.").in("table79").rowField(2),
    unit("label16367", "table79", 2, "%"),

    frame("frame67", "Engraving Parameters:", "label16261"),
    formTable("table70", "frame67", 8),
    caption("label1641", "table70", 0, "Engraving Process:"),
    choicesBox("hbox168", "table70", 0),
    choice(K::RadioButton, "milling_radiobutton", "hbox168", "2.5D Milling", "Execute a 3D milling profile."),
    choice(K::RadioButton, "laser_radiobutton", "hbox168", "Laser Engraving", "Use a pulsed laser head.")
        .group("milling_radiobutton"),
    caption("label16262", "table70", 1, "Scan Direction:"),
    choicesBox("hbox169", "table70", 1),
    choice(K::RadioButton, "unidirectional_radiobutton", "hbox169", "UniDirectional",
           "Always scan from left to right."),
    choice(K::RadioButton, "bidirectional_radiobutton", "hbox169", "BiDirectional",
           "Start scanning from both scan line endpoints.")
        .group("unidirectional_radiobutton"),
    caption("label16267", "table70", 2, "Engrave Tool Nr.:"),
    spin("tool_spinbutton", 1, 0, 5, 1, 0, "Tool used during engraving (0 = none).")
        .in("table70")
        .rowField(2)
        .wrap(),
    caption("label1642", "table70", 3, "Scan Step:"),
    spin("step_spinbutton", 0, 0, 10000, 5, "Distance between scan lines (milling tool radius).")
        .in("table70")
        .rowField(3),
    unit("units3_label", "table70", 3, "units"),
    caption("label1629", "table70", 4, "Advance speed:"),
    spin("speed_spinbutton", 0, 0, 10000, 5, "Engraving speed.").in("table70").rowField(4),
    unit("label1638", "table70", 4, "m/min"),
    caption("label1644", "table70", 5, "Laser Intensity:"),
    spin("intensity_spinbutton", 0, 0, 1000, 5, "Maximum laser power.").in("table70").rowField(5),
    unit("label1649", "table70", 5, "%"),
    caption("label1647", "table70", 6, "Spindle Speed:"),
    spin("spindle_spinbutton", 3000, -100000, 100000, 2, "Spindle rotation speed (milling only).")
        .in("table70")
        .rowField(6),
    unit("label1648", "table70", 6, "rpm"),
    caption("label1645", "table70", 7, "Back Z:"),
    spin("back_z_spinbutton", 0, -10000, 10000, 5, "Back Z coordinate for high speed traversals.")
        .in("table70")
        .rowField(7),
    unit("units4_label", "table70", 7, "units"),

    widgetRow(K::DialogActionArea, "dialog_action_area6").in("engrave_dialog"),
    dialog_form::actionButton("cancelbutton4", "dialog_action_area6", "gtk-cancel", GTK_RESPONSE_CANCEL),
    dialog_form::actionButton("applybutton2", "dialog_action_area6", "gtk-apply", GTK_RESPONSE_APPLY),
    dialog_form::actionButton("okbutton4", "dialog_action_area6", "gtk-ok", GTK_RESPONSE_OK),
};

// Escape clicks the cancel button, so it ends in the same GTK_RESPONSE_CANCEL as the mouse does.
constexpr AcceleratorRow kEngraveKeys[] = {{"cancelbutton4", "clicked", GDK_Escape}};

// The buttons act only through their responses, which the command reads from its run of the dialog.
constexpr SignalRow kEngraveSignals[] = {{"engrave_dialog", "delete_event", "gtk_widget_hide"}};

}  // namespace
}  // namespace engrave_layout

// Kept apart from the building step, so the description can be had without creating a widget.
DialogLayout engraveDialogLayout() {
    using namespace engrave_layout;
    // The layout is returned by value, and the tables it was filled from are namespace constants
    // that outlive it.
    DialogLayout layout;
    layout.add(kEngraveRows).add(kEngraveKeys).add(kEngraveSignals);
    return layout;
}

// Makes a new layout on each call and returns the builder's result; it does not itself check or
// set g_engrave_dialog.
GtkWidget* create_engrave_dialog() {
    return buildDialog(engraveDialogLayout());
}
