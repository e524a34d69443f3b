/*
 * Builds the cell widgets of the warehouse dialog's rows, fills them from a tool table and reads
 * them back into one. One static array describes each column: its widget, limits, unit, visibility
 * rule and the accessor that reaches the value in a ToolBoxEntry. Building, showing and taking all
 * walk that array, and they find the same widget again through a name made from the column's
 * pattern and the row. The rows must therefore be built before they can be shown or taken. Values
 * pass through a unit factor on the way to the screen and through its inverse on the way back.
 * Nothing is kept here between calls: the state lives in the widgets and in the caller's table.
 */
#include "commands/tool_warehouse_rows.h"

#include "app/widget_lookup.h"
#include "config/attribute_fields.h"
#include "config/qorcontrol_prefs.h"
#include "dialogs/dialog_layout.h"

#include <cstdio>
#include <iterator>
#include <string>

namespace {

// The kind decides which widget is built and which accessor of WarehouseField is called. A cell
// whose kind and accessor disagree would call a null function pointer.
enum class WhKind { Toggle, Entry, Spin, Check };

// Which preferences show a column.
enum class WhShown { Always, Intensity, SpindleDirection, Mode3d, ToolChanging };

// How a stored value is shown: speeds in m/min (held in mm/s), lengths in display units.
enum class WhUnit { Stored, MetresPerMinute, DisplayLength };

// Limits, step and initial value are in the unit on screen, not the stored one: a speed limit of
// 1000 means 1000 m/min, which is about 16666.7 mm/s in the entry.
struct WarehouseSpin {
    double low;
    double high;
    double step;
    int digits;
    bool wraps;
    double initial;
};

// The entry field a cell shows: exactly one accessor is set, the one of the cell's kind (a spin button
// shows a number or, for the holder, a whole number).
struct WarehouseField {
    // Each accessor returns a reference or buffer inside the entry, so one function serves both
    // showing and taking. This is also why showing needs an entry that is not const.
    bool& (*flag)(ToolBoxEntry&);
    char* (*text)(ToolBoxEntry&);
    double& (*number)(ToolBoxEntry&);
    // Tested before number for spin buttons: when it is set, the value goes through without any
    // unit factor.
    int& (*whole)(ToolBoxEntry&);
};

// One column of the rows, left to right: the table's column is the cell's place in kWarehouseCells.
struct WarehouseCell {
    const char* name;  // "%d": the row
    WhKind kind;
    const char* label;    // a check button's caption
    int widthChars;       // an entry's width in characters; 0: its natural width
    WarehouseSpin spin;   // spin buttons only
    // Applies to the horizontal direction only; vertically the cells neither expand nor fill.
    bool expands;         // x-options expand and fill, else fill alone
    const char* tooltip;  // none: no tooltip
    WhShown shown;
    WhUnit unit;
    bool adminOnly;  // describes the machine rather than the tool: editable only while unlocked
    WarehouseField field;
};

// These four helpers set one accessor and leave the others null, so a column cannot end up with
// two. The lambdas passed to them capture nothing, which lets them convert to plain function
// pointers.
constexpr WarehouseField warehouseFlag(bool& (*flag)(ToolBoxEntry&)) {
    return {flag, nullptr, nullptr, nullptr};
}
constexpr WarehouseField warehouseText(char* (*text)(ToolBoxEntry&)) {
    return {nullptr, text, nullptr, nullptr};
}
constexpr WarehouseField warehouseNumber(double& (*number)(ToolBoxEntry&)) {
    return {nullptr, nullptr, number, nullptr};
}
constexpr WarehouseField warehouseWhole(int& (*whole)(ToolBoxEntry&)) {
    return {nullptr, nullptr, nullptr, whole};
}

// All zero, for columns that are no spin button; newWarehouseWidget returns before it reads the
// spin settings of those.
constexpr WarehouseSpin kNoSpin{};
// The length limits count display units: with inches, 10000 stands for 254000 mm.
constexpr WarehouseSpin kLengthSpin{-10000, 10000, 0.1, 5, false, 0};
// Same range as kLengthSpin, but it wraps: stepping up past 10000 continues at -10000.
constexpr WarehouseSpin kRestSpin{-10000, 10000, 0.1, 5, true, 0};
constexpr WarehouseSpin kSpeedSpin{0, 1000, 0.1, 3, false, 0};
constexpr WarehouseSpin kSpindleSpin{0, 100000, 0.1, 1, false, 0};
constexpr WarehouseSpin kRadiusSpin{0, 1000, 0.1, 5, false, 0};
constexpr WarehouseSpin kMeasureSpin{-10000, 10000, 0.10000000149, 5, false, 0};
// The step equals the last of the five digits shown, so one click changes the smallest visible
// amount.
constexpr WarehouseSpin kErosionSpin{0, 10, 0.00001, 5, false, 0};
// GTK keeps a spin button's value within its limits, so a stored holder outside 1 to 5 is shown as
// the nearest limit, and taking the row then stores that limit.
constexpr WarehouseSpin kHolderSpin{1, 5, 1, 0, true, 1};
constexpr WarehouseSpin kParamSpin{-1000, 1000, 1, 5, false, 0};
// Only the visible width of the script fields; how much text is kept is limited by
// ToolBoxEntry::kTextSize when the row is taken.
constexpr int kScriptEntryChars = 16;

// The order here is the order on screen, so inserting or moving a column shifts all cells to its
// right, while the headings come from the dialog's builder and do not move with it. Each name
// needs its "%d", and no two patterns may be equal, because the widgets are looked up by these
// names.
const WarehouseCell kWarehouseCells[] = {
    {"tool%d_togglebutton", WhKind::Toggle, nullptr, 0, kNoSpin, false, "Tool Number", WhShown::Always,
     WhUnit::Stored, false, warehouseFlag([](ToolBoxEntry& e) -> bool& { return e.active; })},
    {"descr%d_entry", WhKind::Entry, nullptr, 0, kNoSpin, true, "Tool/Material description", WhShown::Always,
     WhUnit::Stored, false, warehouseText([](ToolBoxEntry& e) -> char* { return e.descr; })},
    {"maxspeed%d_spinbutton", WhKind::Spin, nullptr, 0, kSpeedSpin, true, "Max advance speed.",
     WhShown::Always, WhUnit::MetresPerMinute, false,
     warehouseNumber([](ToolBoxEntry& e) -> double& { return e.max_speed; })},
    {"sspeed%d_spinbutton", WhKind::Spin, nullptr, 0, kSpindleSpin, true, "Spindle rotation speed (rpm)",
     WhShown::Intensity, WhUnit::Stored, false,
     warehouseNumber([](ToolBoxEntry& e) -> double& { return e.spindle_speed; })},
    {"rot%d_checkbutton", WhKind::Check, "CCW", 0, kNoSpin, false, "Spindle rotation direction.",
     WhShown::SpindleDirection, WhUnit::Stored, false,
     warehouseFlag([](ToolBoxEntry& e) -> bool& { return e.spindle_dir; })},
    {"comph%d_spinbutton", WhKind::Spin, nullptr, 0, kLengthSpin, false, "Height Compensation",
     WhShown::Mode3d, WhUnit::DisplayLength, false,
     warehouseNumber([](ToolBoxEntry& e) -> double& { return e.comp_h; })},
    {"compr%d_spinbutton", WhKind::Spin, nullptr, 0, kRadiusSpin, false, nullptr, WhShown::Always,
     WhUnit::DisplayLength, false, warehouseNumber([](ToolBoxEntry& e) -> double& { return e.comp_r; })},
    {"restx%d_spinbutton", WhKind::Spin, nullptr, 0, kRestSpin, true, "Rest position X",
     WhShown::ToolChanging, WhUnit::DisplayLength, true,
     warehouseNumber([](ToolBoxEntry& e) -> double& { return e.rest_pos.x; })},
    {"resty%d_spinbutton", WhKind::Spin, nullptr, 0, kRestSpin, true, "Rest position Y",
     WhShown::ToolChanging, WhUnit::DisplayLength, true,
     warehouseNumber([](ToolBoxEntry& e) -> double& { return e.rest_pos.y; })},
    {"restz%d_spinbutton", WhKind::Spin, nullptr, 0, kRestSpin, true, "Rest Position Z",
     WhShown::ToolChanging, WhUnit::DisplayLength, true,
     warehouseNumber([](ToolBoxEntry& e) -> double& { return e.rest_pos.z; })},
    {"measure_zoff%d_spinbutton", WhKind::Spin, nullptr, 0, kMeasureSpin, true,
     "Z Offset for radius measuring.", WhShown::Always, WhUnit::DisplayLength, false,
     warehouseNumber([](ToolBoxEntry& e) -> double& { return e.measure_zoff; })},
    {"tool_erosion%d_spinbutton", WhKind::Spin, nullptr, 0, kErosionSpin, true,
     "Tool radius erosion per linear meter.", WhShown::Always, WhUnit::DisplayLength, false,
     warehouseNumber([](ToolBoxEntry& e) -> double& { return e.erosion; })},
    {"holder%d_spinbutton", WhKind::Spin, nullptr, 0, kHolderSpin, true, "Tool holder position number.",
     WhShown::Always, WhUnit::Stored, true, warehouseWhole([](ToolBoxEntry& e) -> int& { return e.holder; })},
    {"param%d_spinbutton", WhKind::Spin, nullptr, 0, kParamSpin, true, "Load/Unload Script parameter.",
     WhShown::ToolChanging, WhUnit::Stored, false,
     warehouseNumber([](ToolBoxEntry& e) -> double& { return e.parameter; })},
    {"load%d_entry", WhKind::Entry, nullptr, kScriptEntryChars, kNoSpin, true,
     "CNC script used to load tool.", WhShown::ToolChanging, WhUnit::Stored, true,
     warehouseText([](ToolBoxEntry& e) -> char* { return e.load_script; })},
    {"unload%d_entry", WhKind::Entry, nullptr, kScriptEntryChars, kNoSpin, true,
     "CNC script used to unload tool.", WhShown::ToolChanging, WhUnit::Stored, true,
     warehouseText([](ToolBoxEntry& e) -> char* { return e.unload_script; })},
};

// The builder's headings and unit labels that follow their column's visibility.
struct WarehouseHeading {
    // The widget's name in the dialog; one that is not found is skipped.
    const char* name;
    WhShown shown;
};

// Each rule has to match the one of the column underneath, or a heading would stand over hidden
// cells. Columns that are always shown need no line here.
const WarehouseHeading kWarehouseHeadings[] = {
    {"restx_units_label", WhShown::ToolChanging},
    {"resty_units_label", WhShown::ToolChanging},
    {"restz_units_label", WhShown::ToolChanging},
    {"rest_x_button", WhShown::ToolChanging},
    {"rest_y_button", WhShown::ToolChanging},
    {"rest_z_button", WhShown::ToolChanging},
    {"load_scr_button", WhShown::ToolChanging},
    {"unload_scr_button", WhShown::ToolChanging},
    {"param_button", WhShown::ToolChanging},
    {"comp_h_button", WhShown::Mode3d},
    {"comph_units_label", WhShown::Mode3d},
    {"spindle_button", WhShown::Intensity},
    {"rpm_label", WhShown::Intensity},
    {"spindle_dir_button", WhShown::SpindleDirection},
};

// The unit labels of the columns shown in display units. The rest positions are among them: their
// values are divided by length_units like the compensations', so a label of "mm" would mislead.
const char* const kWarehouseLengthLabels[] = {"comph_units_label",        "compr_units_label",
                                              "measure_zoff_units_label", "restx_units_label",
                                              "resty_units_label",        "restz_units_label"};

// Puts the row number, counted from 1, in place of the "%d": "descr%d_entry" and row 7 give
// "descr7_entry". A pattern without "%d" would make replace throw std::out_of_range.
std::string warehouseWidgetName(const char* pattern, int row) {
    std::string name = pattern;
    name.replace(name.find("%d"), 2, std::to_string(row));
    return name;
}

// Looks at the preferences alone. The rotation direction needs two of them, since it belongs to
// the spindle column and makes no sense without it.
bool warehouseCellShown(WhShown shown, const QorControlPrefs& prefs) {
    switch (shown) {
        case WhShown::Always:
            return true;
        case WhShown::Intensity:
            return prefs.enable_intensity;
        case WhShown::SpindleDirection:
            return prefs.enable_intensity && prefs.enable_spindle_direction_control;
        case WhShown::Mode3d:
            return prefs.enable_mode_3d;
        case WhShown::ToolChanging:
            return prefs.tool_changing;
    }
    return true;
}

// shown = stored x factor; stored = shown / factor, kept as a quotient so that whole numbers convert
// exactly both ways (6 m/min is 100 mm/s, 10.5 in is 266.7 mm).
struct WarehouseFactor {
    double times;
    double over;
};

// Speeds: 100 mm/s x 60 / 1000 shows 6 m/min. Lengths: 266.7 mm / 25.4 shows 10.5 in. The length
// factor divides by length_units, which must therefore not be zero.
WarehouseFactor warehouseFactor(WhUnit unit, const QorControlPrefs& prefs) {
    switch (unit) {
        case WhUnit::MetresPerMinute:
            return {60, 1000};
        case WhUnit::DisplayLength:
            return {1, prefs.length_units};
        case WhUnit::Stored:
            break;
    }
    return {1, 1};
}

// Returns a new widget, not yet shown, named or placed; addWarehouseCell does that. Spin buttons
// are made after the switch, the other kinds inside it.
GtkWidget* newWarehouseWidget(const WarehouseCell& cell, int row) {
    switch (cell.kind) {
        case WhKind::Toggle: {
            char number[16];
            // Row 1 carries kFirstToolNumber, and each further row one more. The number is only a
            // caption: tables are indexed by row - 1, not by tool number.
            std::snprintf(number, sizeof number, "%2d", row + ToolBoxTable::kFirstToolNumber - 1);
            return gtk_toggle_button_new_with_label(number);
        }
        case WhKind::Entry:
            return gtk_entry_new();
        case WhKind::Check:
            return gtk_check_button_new_with_label(catalogueText(kTextDomain, cell.label));
        case WhKind::Spin:
            break;
    }
    const WarehouseSpin& spin = cell.spin;
    // The paging step is 1 for all spin columns, whatever their own step.
    GtkObject* adjustment = gtk_adjustment_new(spin.initial, spin.low, spin.high, spin.step, 1, 0);
    GtkWidget* button = gtk_spin_button_new(GTK_ADJUSTMENT(adjustment), 1, guint(spin.digits));
    gtk_spin_button_set_numeric(GTK_SPIN_BUTTON(button), TRUE);
    gtk_spin_button_set_wrap(GTK_SPIN_BUTTON(button), spin.wraps);
    return button;
}

void addWarehouseCell(GtkWidget* dialog, GtkWidget* table, GtkTooltips* tooltips, int column, int row) {
    const WarehouseCell& cell = kWarehouseCells[column];
    GtkWidget* widget = newWarehouseWidget(cell, row);
    const std::string name = warehouseWidgetName(cell.name, row);
    gtk_widget_set_name(widget, name.c_str());
    if (cell.widthChars > 0) {
        gtk_entry_set_width_chars(GTK_ENTRY(widget), cell.widthChars);
    }
    gtk_widget_show(widget);
    const int xOptions = cell.expands ? GTK_EXPAND | GTK_FILL : GTK_FILL;
    // The row number is used unchanged as the table position, so row 1 fills the strip from 1 to 2
    // and the strip at 0 stays free of cells.
    gtk_table_attach(GTK_TABLE(table), widget, guint(column), guint(column + 1), guint(row), guint(row + 1),
                     GtkAttachOptions(xOptions), GtkAttachOptions(0), 0, 0);
    if (cell.tooltip) {
        gtk_tooltips_set_tip(tooltips, widget, catalogueText(kTextDomain, cell.tooltip), nullptr);
    }
    // Must be the same name that warehouseCellWidget composes later; without this registration the
    // cell could be neither filled nor read.
    registerWidget(dialog, widget, name.c_str());
}

GtkWidget* warehouseCellWidget(GtkWidget* dialog, const WarehouseCell& cell, int row) {
    return lookup_widget(dialog, warehouseWidgetName(cell.name, row).c_str());
}

// Only reads the entry, although the accessors require a non-const one.
void showWarehouseCell(GtkWidget* widget, const WarehouseCell& cell, ToolBoxEntry& entry, bool inUse,
                       const QorControlPrefs& prefs) {
    switch (cell.kind) {
        case WhKind::Toggle:
            // The tool in use appears pressed even when its own flag is off. Taking the row
            // afterwards stores that pressed state as active, so the flag read back can differ
            // from the one shown.
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget), cell.field.flag(entry) || inUse);
            return;
        case WhKind::Check:
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget), cell.field.flag(entry));
            return;
        case WhKind::Entry:
            gtk_entry_set_text(GTK_ENTRY(widget), cell.field.text(entry));
            return;
        case WhKind::Spin:
            break;
    }
    const WarehouseFactor factor = warehouseFactor(cell.unit, prefs);
    const double shown =
        cell.field.whole ? cell.field.whole(entry) : cell.field.number(entry) * factor.times / factor.over;
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(widget), shown);
}

// The inverse of showWarehouseCell: factors are applied the other way round, so 6 m/min becomes 6
// x 1000 / 60 = 100 mm/s.
void takeWarehouseCell(GtkWidget* widget, const WarehouseCell& cell, ToolBoxEntry& entry,
                       const QorControlPrefs& prefs) {
    switch (cell.kind) {
        case WhKind::Toggle:
        case WhKind::Check:
            cell.field.flag(entry) = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget));
            return;
        case WhKind::Entry:
            // The same limit goes to each text column, so any buffer an accessor returns must have
            // room for kTextSize characters.
            copyText(cell.field.text(entry), ToolBoxEntry::kTextSize, gtk_entry_get_text(GTK_ENTRY(widget)));
            return;
        case WhKind::Spin:
            break;
    }
    if (cell.field.whole) {
        cell.field.whole(entry) = gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(widget));
        return;
    }
    const WarehouseFactor factor = warehouseFactor(cell.unit, prefs);
    cell.field.number(entry) =
        gtk_spin_button_get_value(GTK_SPIN_BUTTON(widget)) * factor.over / factor.times;
}

void showWarehouseWidget(GtkWidget* widget, bool shown) {
    if (shown) {
        gtk_widget_show(widget);
    } else {
        gtk_widget_hide(widget);
    }
}

// Runs at each fill, so a changed intensity label, display unit or enabled feature appears the
// next time the table is shown.
void showWarehouseHeadings(GtkWidget* dialog, const QorControlPrefs& prefs) {
    if (GtkWidget* spindle = lookup_widget(dialog, "spindle_button")) {
        gtk_button_set_label(GTK_BUTTON(spindle), prefs.intensity_label);
    }
    for (const WarehouseHeading& heading : kWarehouseHeadings) {
        if (GtkWidget* widget = lookup_widget(dialog, heading.name)) {
            showWarehouseWidget(widget, warehouseCellShown(heading.shown, prefs));
        }
    }
    for (const char* name : kWarehouseLengthLabels) {
        if (GtkWidget* label = lookup_widget(dialog, name)) {
            gtk_label_set_text(GTK_LABEL(label), prefs.lengthUnitName());
        }
    }
}

}  // namespace

// Meant to run once per dialog: a second call would attach another set of cells on top of the
// first. Does nothing when the dialog, its table or its tooltips are absent.
void buildToolboxRows(GtkWidget* dialog) {
    GtkWidget* table = dialog ? lookup_widget(dialog, "tool_table") : nullptr;
    // The tooltips group is a GtkObject but no widget; it merely travels as a GtkWidget pointer
    // and has to be cast back before use.
    GtkWidget* tooltips = dialog ? lookup_widget(dialog, "tooltips") : nullptr;
    if (!table || !tooltips) {
        return;
    }
    for (int row = 1; row <= ToolBoxTable::kEntries; ++row) {
        for (int column = 0; column < int(std::size(kWarehouseCells)); ++column) {
            addWarehouseCell(dialog, table, GTK_TOOLTIPS(tooltips), column, row);
        }
    }
}

// Fills hidden columns as well, because takeToolboxRow reads them regardless of visibility; left
// unfilled, they would overwrite the stored values with the spin buttons' initial ones.
void showToolboxTable(GtkWidget* dialog, const ToolBoxTable& table, const QorControlPrefs& prefs,
                      bool adminUnlocked) {
    for (int row = 1; row <= ToolBoxTable::kEntries; ++row) {
        const int index = row - 1;
        // A copy, because the table is const while the accessors need an entry they could write
        // to.
        ToolBoxEntry entry = table.entries[index];
        for (const WarehouseCell& cell : kWarehouseCells) {
            if (GtkWidget* widget = warehouseCellWidget(dialog, cell, row)) {
                showWarehouseCell(widget, cell, entry, index == table.tool_in_use, prefs);
                // Locked cells are greyed but keep their value, which is still read back with the
                // row.
                gtk_widget_set_sensitive(widget, !cell.adminOnly || adminUnlocked);
                showWarehouseWidget(widget, warehouseCellShown(cell.shown, prefs));
            }
        }
    }
    showWarehouseHeadings(dialog, prefs);
}

// Writes straight into the given table, for a row from 1 to kEntries. A missing widget gives false
// with the cells before it already taken, so the caller should pass a copy it can drop, as
// readToolboxDialog does.
bool takeToolboxRow(GtkWidget* dialog, ToolBoxTable& table, const QorControlPrefs& prefs, int row) {
    ToolBoxEntry& entry = table.entries[row - 1];
    for (const WarehouseCell& cell : kWarehouseCells) {
        GtkWidget* widget = warehouseCellWidget(dialog, cell, row);
        if (!widget) {
            return false;
        }
        takeWarehouseCell(widget, cell, entry, prefs);
    }
    return true;
}
