/*
 * Describes the tool warehouse window as a scrolled table of sixteen columns with a row of command
 * buttons below it. One list of columns drives both the headings in the first row and the unit
 * labels in the last, so the two stay lined up. The layout function adds the window and its
 * containers first, then the two cells of each column, then the buttons with their signals and the
 * Escape key. The rows between headings and units are left empty.
 */
#include "dialogs/toolbox_dialog.h"

#include "dialogs/dialog_builder.h"

#include <iterator>

namespace toolbox_layout {
namespace {

using K = WidgetKind;

constexpr int kExpandFill = GTK_EXPAND | GTK_FILL;

// Row 0 holds the headings, rows 1 to 95 the warehouse's tools (made later), the last row the units.
constexpr int kTableRows = 97;
// Rows count from 0, so 97 rows put the units in row 96, just below tool 95. The index follows the
// row count if that is changed.
constexpr int kUnitRow = kTableRows - 1;

// The table is far taller than the window, and a GtkTable cannot scroll by itself, so it sits in a
// viewport inside the scrolled window. Its 16 columns must match the number of entries in
// kColumns.
constexpr DialogNode kToolboxRows[] = {
    widgetRow(K::Window, "toolbox_dialog")
        .border(2)
        .title("Material/Tool Warehouse Management:")
        .position(GTK_WIN_POS_CENTER)
        .modal()
        .defaultSize(800, 600)
        .iconName("gtk-properties"),
    widgetRow(K::VBox, "vbox35").in("toolbox_dialog"),
    widgetRow(K::Frame, "frame76")
        .in("vbox35")
        .pack(true, true)
        .border(5)
        .align(0.01f, 0)
        .title("Tool / Material Settings Table:", "title_label"),
    widgetRow(K::ScrolledWindow, "scrolledwindow4")
        .in("frame76")
        .policy(GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC),
    widgetRow(K::Viewport, "viewport2").in("scrolledwindow4").border(2),
    widgetRow(K::Table, "tool_table").in("viewport2").cells(kTableRows, 16).border(2).tableSpacing(2, 1),
};

// How a column's unit label sits in the last row.
enum class UnitCell { Left, Fill, ExpandFill };

// No column number is kept here: an entry's place in kColumns is its column. An entry without a
// name for its heading or unit label cannot be looked up under a fixed name later.
struct Column {
    const char* heading;  // "" for a generated name
    const char* caption;
    const char* unitLabel;  // "" for a generated name
    const char* unit;       // "" for an empty label
    UnitCell cell;
    const char* tooltip;
};

// Inserting or moving an entry shifts the columns after it, so whatever fills the tool rows must
// keep the same order. As an example, Comp. H is entry 5: its heading goes to column 5 of row 0
// and its mm label to column 5 of row 96.
constexpr Column kColumns[] = {
    {"", "T Nr.", "", "", UnitCell::Left, ""},
    {"descr_button", "Description:", "", "", UnitCell::Left, ""},
    {"speed_button", "Max Speed", "", "M/min", UnitCell::ExpandFill, ""},
    {"spindle_button", "Spindle Rot", "rpm_label", "M/min", UnitCell::ExpandFill, ""},
    {"spindle_dir_button", "Sp. Dir", "", "", UnitCell::Left, ""},
    {"comp_h_button", "Comp. H", "comph_units_label", "mm", UnitCell::Fill, ""},
    {"comp_r_button", "Comp. R", "compr_units_label", "mm", UnitCell::Fill, ""},
    {"rest_x_button", "Rest X", "restx_units_label", "mm", UnitCell::ExpandFill, ""},
    {"rest_y_button", "Rest Y", "resty_units_label", "mm", UnitCell::ExpandFill, ""},
    {"rest_z_button", "Rest Z", "restz_units_label", "mm", UnitCell::ExpandFill, ""},
    {"", "Measure Offset", "measure_zoff_units_label", "mm", UnitCell::ExpandFill,
     "Z offset used during tool radius measuring"},
    {"erosion_button", "Tool Erosion", "", "mm/m", UnitCell::Left, ""},
    {"holder_button", "Holder", "", "", UnitCell::Left, ""},
    {"param_button", "Parameter", "", "", UnitCell::Left, ""},
    {"load_scr_button", "Load Scr.", "", "", UnitCell::Left, ""},
    {"unload_scr_button", "Unload Scr.", "", "", UnitCell::Left, ""},
};

// A heading does nothing when clicked: the relief only marks it as the column's title.
constexpr DialogNode headingRow(const Column& column, int index) {
    return widgetRow(K::Button, column.heading)
        .in("tool_table")
        .attach(index, index + 1, 0, 1)
        .options(GTK_FILL, 0)
        .text(column.caption)
        .relief(GTK_RELIEF_HALF)
        .tooltip(column.tooltip);
}

// Of the cells made here, only these unit labels can ask for spare width: the headings merely fill
// their column, so the unit's cell style decides which columns grow with the window.
constexpr DialogNode unitRow(const Column& column, int index) {
    const DialogNode label =
        widgetRow(K::Label, column.unitLabel).in("tool_table").attach(index, index + 1, kUnitRow, kTableRows);
    // There is no default case: ExpandFill leaves the switch for the last return, and a value
    // newly added to UnitCell would get that expanding form too until it has a case of its own.
    switch (column.cell) {
        case UnitCell::Left:
            return label.options(GTK_FILL, 0).align(0, 0.5).text(column.unit);
        case UnitCell::Fill:
            return label.options(GTK_FILL, 0).text(column.unit);
        case UnitCell::ExpandFill:
            break;
    }
    return label.options(kExpandFill, 0).text(column.unit);
}

constexpr DialogNode kToolboxButtonRows[] = {
    widgetRow(K::HButtonBox, "hbuttonbox18")
        .in("vbox35")
        .pack(false, true)
        .border(4)
        .layout(GTK_BUTTONBOX_END),
    widgetRow(K::StockButton, "cancel_button").in("hbuttonbox18").stock("gtk-cancel"),
    widgetRow(K::StockButton, "ok_button").in("hbuttonbox18").stock("gtk-ok"),
    widgetRow(K::StockButton, "save_button").in("hbuttonbox18").stock("gtk-save"),
    widgetRow(K::StockButton, "open_button").in("hbuttonbox18").stock("gtk-open"),
};

// This is a plain window and not a GtkDialog, so its buttons carry no response codes; what they do
// comes entirely from these handlers, and closing the window has a handler of its own.
constexpr SignalRow kToolboxSignals[] = {
    {"toolbox_dialog", "delete_event", "on_toolbox_dialog_delete_event"},
    {"cancel_button", "clicked", "on_toolbox_cancel_button_clicked"},
    {"ok_button", "clicked", "on_toolbox_ok_button_clicked"},
    {"save_button", "clicked", "on_toolbox_save_button_clicked"},
    {"open_button", "clicked", "on_toolbox_open_button_clicked"},
};

// Escape clicks the Cancel button, so it takes the same path as the mouse.
constexpr AcceleratorRow kToolboxKeys[] = {{"cancel_button", "clicked", GDK_Escape}};

}  // namespace
}  // namespace toolbox_layout

DialogLayout toolboxDialogLayout() {
    using namespace toolbox_layout;
    DialogLayout layout;
    layout.add(kToolboxRows);
    // The count comes from the list itself, so a new column needs no change to this loop. Heading
    // and unit are made from the same index and cannot drift apart.
    for (int index = 0; index < int(std::size(kColumns)); ++index) {
        const DialogNode rows[] = {headingRow(kColumns[index], index), unitRow(kColumns[index], index)};
        layout.add(rows);
    }
    layout.add(kToolboxButtonRows).add(kToolboxSignals).add(kToolboxKeys);
    return layout;
}

GtkWidget* create_toolbox_dialog() {
    return buildDialog(toolboxDialogLayout());
}
