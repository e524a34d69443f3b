/*
 * Builds the pen-to-tool table from one template row plus exceptions, then hands the finished
 * layout to the dialog engine. The template holds one widget for each column; rowOf copies an
 * entry, moves it to its table row and adjusts pen number, tool range, tooltip or caption, and the
 * layout function gathers the nine results for each of the 20 rows. Heads and units lie in the
 * same table as the tool rows, so all three share column numbers and scroll together.
 */
#include "dialogs/import_draw_tool_dialog.h"

#include "dialogs/dialog_builder.h"
#include "dialogs/dialog_form_rows.h"

#include <iterator>

namespace import_tool_layout {
namespace {

using K = WidgetKind;

// Table row 0 holds the heads, so tool row i sits at i + 1 and the 20 tool rows take table rows 1
// to 20.
constexpr int kToolRows = 20;
// The units come right after the last tool row, on row 21, which is why the table is created with
// kToolRows + 2 = 22 rows.
constexpr int kUnitRow = kToolRows + 1;

// Puts a widget in a single cell, where it fills the width but asks for no spare space.
constexpr DialogNode cell(K kind, const char* name, int column, int row) {
    return widgetRow(kind, name)
        .in("tool_table")
        .attach(column, column + 1, row, row + 1)
        .options(GTK_FILL, 0);
}

// Column heads are half-relief buttons, and kImportToolSignals connects nothing to them.
constexpr DialogNode header(const char* name, int column, const char* text) {
    return cell(K::Button, name, column, 0).text(text).relief(GTK_RELIEF_HALF);
}

// A spin button of the rows; lower, upper and step are the column's, the value each row's own.
constexpr DialogNode spin(const char* name, int column, double value, double lower, double upper, double step,
                          double page, int digits) {
    // Row 1 is the first tool row; rowOf replaces it in each copy.
    return cell(K::SpinButton, name, column, 1)
        .adjust(value, lower, upper, step, page)
        .digits(digits)
        .numeric();
}

// The order sets the combo's indices, NONE 0 to INSIDE 4, so inserting a side in the middle shifts
// those after it.
constexpr const char* kCompensationSides[] = {"NONE", "LEFT", "RIGHT", "OUTSIDE", "INSIDE"};

// Row 0's widgets, in column order; the other rows are made from them (rowOf).
constexpr DialogNode kRowTemplate[] = {
    cell(K::CheckButton, "enable_%d_checkbutton", 0, 1)
        .text("Active")
        .border(1)
        .tooltip("Activate this table row"),
    spin("pen_nr_%d_spinbutton", 1, 1, 0, 100, 1, 1, 0).wrap(),
    spin("tool_nr_%d_spinbutton", 2, 1, 1, 40, 1, 1, 0).wrap().tooltip("Tool used"),
    cell(K::ComboBoxText, "combobox%d", 3, 1).items(kCompensationSides),
    spin("depth_%d_spinbutton", 4, 0, -10000, 10000, 0.1, 1, 5).tooltip("Depth relative to GZ54-Z"),
    spin("n_pass_%d_spinbutton", 5, 1, 1, 100, 1, 1, 0).wrap().tooltip("N Passes."),
    spin("adv_speed_%d_spinbutton", 6, 10, 0, 1000, 1, 10, 3).tooltip("Advance feed rate."),
    spin("desc_speed_%d_spinbutton", 7, 10, 0, 1000, 1, 10, 3).tooltip("Descending speed."),
    cell(K::CheckButton, "fill_%d_checkbutton", 8, 1)
        .text("Fill    ")
        .border(1)
        .tooltip("Fill closed polygons."),
};
// Positions in kRowTemplate that rowOf treats specially; they have to follow when a column is
// moved or inserted.
constexpr int kEnableColumn = 0, kPenColumn = 1, kToolColumn = 2, kFillColumn = 8;

// The pens' tooltips name the colours of the first seven HPGL pens.
constexpr const char* kPenTooltips[] = {
    "HPGL Black Pen (0 = all remaining pens)",   "HPGL Red Pen (0 = all remaining pens)",
    "HPGL Yellow Pen (0 = all remaining pens)",  "HPGL Green Pen (0 = all remaining pens)",
    "HPGL Cyan Pen (0 = all remaining pens)",    "HPGL Blue Pen (0 = all remaining pens)",
    "HPGL Magenta Pen (0 = all remaining pens)",
};
// Serves the pens from 8 on, which the seven entries above do not reach.
constexpr const char* kOtherPenTooltip = "HPGL Pen (0 = all remaining pens)";

// Table row i's widget of a column: its pen is i + 1; only row 0 carries the column tooltips and the
// padded fill caption, and only the last row takes tool 0.
DialogNode rowOf(int i, int column) {
    // The array index decides the column: the attach below overrides the column written in the
    // entry. The template is constant, so the setters return changed copies that have to be
    // assigned.
    const DialogNode& first = kRowTemplate[column];
    DialogNode row = first.attach(column, column + 1, i + 1, i + 2);
    if (column == kPenColumn) {
        // Row 0 starts with pen 1 and row 19 with pen 20. The early return keeps the pen tooltips
        // from being cleared below. Row 6 is the last to name a colour; row 7, pen 8, takes the
        // general text.
        return row.adjust(i + 1, first.range.lower, first.range.upper, first.range.step, first.range.page)
            .tooltip(i < int(std::size(kPenTooltips)) ? kPenTooltips[i] : kOtherPenTooltip);
    }
    // On row 19 only the lower limit changes, from 1 to 0; the starting tool stays 1.
    if (column == kToolColumn && i == kToolRows - 1) {
        row = row.adjust(first.range.value, 0, first.range.upper, first.range.step, first.range.page);
    }
    // The Active box is exempt, so its tooltip appears on each row.
    if (i > 0 && column != kEnableColumn) {
        row = row.tooltip("");
    }
    if (i > 0 && column == kFillColumn) {
        row = row.text("Fill").border(-1);
    }
    return row;
}

// The table sits in a viewport because a GtkTable cannot scroll by itself; the automatic policy
// shows a scrollbar only when the table does not fit.
constexpr DialogNode kFrameRows[] = {
    widgetRow(K::Dialog, "import_draw_tool_dialog")
        .title("Import Drawing Tool Settings:")
        .position(GTK_WIN_POS_CENTER)
        .modal()
        .defaultSize(700, 450)
        .typeHint(GDK_WINDOW_TYPE_HINT_DIALOG),
    widgetRow(K::DialogBox, "dialog_vbox9").in("import_draw_tool_dialog"),
    widgetRow(K::Frame, "frame73")
        .in("dialog_vbox9")
        .pack(true, true)
        .border(5)
        .align(0.01f, 0)
        .title("Import Drawing Tool Settings:", "label16386"),
    widgetRow(K::ScrolledWindow, "scrolledwindow3")
        .in("frame73")
        .policy(GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC),
    widgetRow(K::Viewport, "viewport1").in("scrolledwindow3"),
    widgetRow(K::Table, "tool_table").in("viewport1").cells(kToolRows + 2, 9).tableSpacing(2, 1),
    header("button37", 0, "Status"),
    header("button6", 1, "Pen Nr."),
    header("button7", 2, "Tool Nr."),
    header("button38", 3, "Comp."),
    header("button11", 4, "Z Depth"),
    header("button12", 5, "N. Pass"),
    header("button13", 6, "Avd. Sp."),
    header("button15", 7, "Desc Sp."),
    header("button14", 8, "Fill"),
};

// A single space fills the cell of a column that has no unit.
constexpr DialogNode blank(const char* name, int column) {
    return cell(K::Label, name, column, kUnitRow).text(" ").align(0, 0.5);
}

constexpr DialogNode kUnitRowNodes[] = {
    blank("label16460", 0),
    blank("label16426", 1),
    blank("label16427", 2),
    blank("label16461", 3),
    cell(K::Label, "units", 4, kUnitRow).text("mm"),
    blank("label16429", 5),
    cell(K::Label, "label16424", 6, kUnitRow).text("M/min"),
    cell(K::Label, "label16425", 7, kUnitRow).text("M/min"),
    blank("label16430", 8),
};

// Save and Load answer 0, which the command's run takes as "run again", after their own handlers.
constexpr DialogNode kActionRows[] = {
    widgetRow(K::DialogActionArea, "dialog_action_area9").in("import_draw_tool_dialog"),
    dialog_form::actionButton("cancelbutton6", "dialog_action_area9", "gtk-cancel", GTK_RESPONSE_CANCEL),
    dialog_form::actionButton("okbutton6", "dialog_action_area9", "gtk-ok", GTK_RESPONSE_OK),
    widgetRow(K::Button, "save_button")
        .in("dialog_action_area9")
        .text("Save Table...")
        .tooltip("Save table to file.")
        .response(0),
    widgetRow(K::Button, "load_button").in("dialog_action_area9").text("Load File...").response(0),
};

// Cancel and OK have no rows here: their buttons carry dialog responses, which the command gets
// from its run.
constexpr SignalRow kImportToolSignals[] = {
    {"import_draw_tool_dialog", "delete_event", "gtk_widget_hide"},
    {"save_button", "clicked", "on_import_draw_tool_save_button_clicked"},
    {"load_button", "clicked", "on_import_draw_tool_load_button_clicked"},
};

}  // namespace
}  // namespace import_tool_layout

DialogLayout importDrawToolDialogLayout() {
    using namespace import_tool_layout;
    DialogLayout layout;
    layout.add(kFrameRows);
    // The rows are built one by one, not as a family of 20, because pen values, tooltips and tool
    // limits differ between them.
    for (int i = 0; i < kToolRows; ++i) {
        DialogNode row[std::size(kRowTemplate)];
        for (int column = 0; column < int(std::size(kRowTemplate)); ++column) {
            row[column] = rowOf(i, column);
        }
        // A family of one supplies just the number for the %d names, such as combobox7 for i = 7.
        // rowOf has already set the table row, so no row step is given.
        layout.add(row, Family{i, i});
    }
    layout.add(kUnitRowNodes).add(kActionRows).add(kImportToolSignals);
    return layout;
}

GtkWidget* create_import_draw_tool_dialog() {
    return buildDialog(importDrawToolDialogLayout());
}
