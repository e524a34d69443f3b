/*
 * Lays out two windows as tables for the dialog engine: the auxiliary console and its set-up. The
 * console stacks ten toolbars, made from one template row, above a table of indicators that a loop
 * places cell by cell. The set-up is a notebook of two pages, each a scrolled table holding a
 * title and column headings, built by the small row functions so that both pages look alike.
 * Containers are listed before their contents, because the builder looks up each parent by name as
 * it goes.
 */
#include "dialogs/console_dialogs.h"

#include "dialogs/dialog_builder.h"
#include "dialogs/dialog_form_rows.h"

namespace console_layout {
namespace {

using K = WidgetKind;

// The indicator count should stay a multiple of the columns: the table's row count is their
// whole-number quotient, 40 / 4 = 10.
constexpr int kIndicatorColumns = 4;
constexpr int kIndicators = 40;

constexpr DialogNode kConsoleRows[] = {
    widgetRow(K::Dialog, "console_dialog")
        .title("Aux Console")
        .position(GTK_WIN_POS_CENTER)
        .modal()
        .typeHint(GDK_WINDOW_TYPE_HINT_DIALOG)
        .urgent(),
    widgetRow(K::DialogBox, "dialog_vbox2").in("console_dialog"),
    widgetRow(K::VBox, "vbox24").in("dialog_vbox2").pack(true, true),
};

// The console's logic appends four output buttons to each toolbar; the first four share the spare room.
constexpr DialogNode kToolbarRows[] = {
    widgetRow(K::Toolbar, "toolbar%d")
        .in("vbox24")
        .pack(false, false)
        .border(1)
        .toolbarStyle(GTK_TOOLBAR_BOTH)
        .noToolbarTooltips(),
};
// Members 1 to 4 use a copy of the template that differs only in its packing: they expand, but
// without filling the extra space. Building it from kToolbarRows[0] keeps the other settings in
// step with the template.
constexpr FamilyDifference kExpandingToolbars[] = {{1, 4, kToolbarRows[0].pack(true, false)}};

// The indicators only show inputs, so the operator cannot toggle them.
constexpr DialogNode kIndicatorTableRows[] = {
    widgetRow(K::Table, "input_table")
        .in("vbox24")
        .pack(false, true)
        .cells(kIndicators / kIndicatorColumns, kIndicatorColumns)
        .tableSpacing(1, -1)
        .insensitive(),
};

// Position and text are missing here because they differ for each indicator; attach and text
// return changed copies, so this row itself stays constant.
constexpr DialogNode kIndicator = widgetRow(K::CheckButton, "input%d").in("input_table").options(GTK_FILL, 0);

// The placeholder each indicator shows until the console's logic labels it: its own name, a few with
// tabs after it.
const char* indicatorPlaceholder(int number) {
    // The tabs widen the text. The %d is still in it and is filled in when the row is added as a
    // family.
    switch (number) {
        case 7:
        case 8:
        case 29:
            return "input%d\t";
        case 34:
            return "input%d\t\t";
        default:
            return "input%d";
    }
}

constexpr DialogNode kConsoleActionRows[] = {
    widgetRow(K::DialogActionArea, "dialog_action_area2").in("console_dialog"),
    dialog_form::actionButton("closebutton2", "dialog_action_area2", "gtk-close", GTK_RESPONSE_CLOSE),
};

// The close button hides the window through its own signal, so closing works whether or not a
// caller is waiting for the dialog's response.
constexpr SignalRow kConsoleSignals[] = {
    {"console_dialog", "delete_event", "gtk_widget_hide"},
    {"closebutton2", "clicked", "gtk_widget_hide", "console_dialog", G_CONNECT_SWAPPED},
};

// A page of the set-up: a scrolled table that grows downwards only.
constexpr DialogNode setupPage(const char* window, const char* tab, const char* tabName) {
    // With no horizontal scrolling the page has to be as wide as its table. A plain tab has its
    // text taken literally, with no underscore mnemonic.
    return widgetRow(K::ScrolledWindow, window)
        .in("notebook1")
        .policy(GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC)
        .shadow(GTK_SHADOW_IN)
        .tab(tab, tabName)
        .plainTab();
}

// Row 0 takes the title and row 1 the headings; the third row starts empty.
constexpr DialogNode setupTable(const char* name, const char* viewport, int columns) {
    return widgetRow(K::Table, name).in(viewport).cells(3, columns).border(2).tableSpacing(2, 2);
}

// The title spans the whole table, so columns must equal the count given to setupTable: 5 for the
// buttons, 4 for the inputs.
constexpr DialogNode setupTitle(const char* name, const char* table, int columns, const char* text) {
    return widgetRow(K::Label, name)
        .in(table)
        .attach(0, columns, 0, 1)
        .options(GTK_EXPAND | GTK_FILL, 0)
        .miscPadding(6, 4)
        .text(text);
}

// Column counts from 0 and must stay below the table's column count, or the heading falls outside
// the cells set up for it.
constexpr DialogNode setupHeading(const char* name, const char* table, int column, const char* text) {
    return widgetRow(K::Label, name)
        .in(table)
        .attach(column, column + 1, 1, 2)
        .options(GTK_FILL, 0)
        .text(text);
}

// A default width of -1 leaves the width to the contents; just the height is fixed, and longer
// tables scroll. Each page runs scrolled window, viewport, table, then the labels in that table,
// and that order must be kept.
constexpr DialogNode kSetupRows[] = {
    widgetRow(K::Dialog, "console_setup_dialog")
        .title("Aux Console Setup:")
        .defaultSize(-1, 400)
        .typeHint(GDK_WINDOW_TYPE_HINT_DIALOG),
    widgetRow(K::DialogBox, "dialog_vbox3").in("console_setup_dialog"),
    widgetRow(K::Notebook, "notebook1").in("dialog_vbox3").pack(true, true),
    setupPage("scrolledwindow5", "Output", "label17022"),
    widgetRow(K::Viewport, "viewport3").in("scrolledwindow5"),
    setupTable("buttons_table", "viewport3", 5),
    setupTitle("title_label", "buttons_table", 5, "Aux Console Setup: Output Buttons"),
    setupHeading("label1394", "buttons_table", 0, "Name:"),
    setupHeading("label1395", "buttons_table", 1, "Label:"),
    setupHeading("label1396", "buttons_table", 2, "Output:"),
    setupHeading("label1397", "buttons_table", 3, "Icon:"),
    setupHeading("label1398", "buttons_table", 4, "Status:"),
    setupPage("scrolledwindow6", "Input", "label17023"),
    widgetRow(K::Viewport, "viewport4").in("scrolledwindow6"),
    setupTable("inputs_table", "viewport4", 4),
    setupTitle("label17024", "inputs_table", 4, "Aux Console Setup: Input Indicators"),
    setupHeading("label17025", "inputs_table", 0, "Name:"),
    setupHeading("label17026", "inputs_table", 1, "Label:"),
    setupHeading("label17027", "inputs_table", 2, "Input:"),
    setupHeading("label17029", "inputs_table", 3, "Status:"),
    widgetRow(K::DialogActionArea, "dialog_action_area3").in("console_setup_dialog"),
    dialog_form::actionButton("cancelbutton1", "dialog_action_area3", "gtk-cancel", GTK_RESPONSE_CANCEL),
    dialog_form::actionButton("okbutton1", "dialog_action_area3", "gtk-ok", GTK_RESPONSE_OK),
};

// The buttons end the caller's run of the dialog with their responses; a close only hides it.
constexpr SignalRow kSetupSignals[] = {{"console_setup_dialog", "delete_event", "gtk_widget_hide"}};

}  // namespace
}  // namespace console_layout

// Toolbars and indicator table share vbox24, so the order of these calls is their order from top
// to bottom.
DialogLayout consoleDialogLayout() {
    using namespace console_layout;
    DialogLayout layout;
    layout.add(kConsoleRows).add(kToolbarRows, Family{1, 10}, kExpandingToolbars).add(kIndicatorTableRows);
    for (int number = 1; number <= kIndicators; ++number) {
        // Indicators fill the table row by row: number 1 goes to column 0, row 0; number 6 to
        // column 1, row 1; number 40 to column 3, row 9.
        const int column = (number - 1) % kIndicatorColumns;
        const int row = (number - 1) / kIndicatorColumns;
        const DialogNode indicator[] = {
            kIndicator.attach(column, column + 1, row, row + 1).text(indicatorPlaceholder(number))};
        // A family from number to number has one member, which turns input%d into, say, input6 in
        // both name and text.
        layout.add(indicator, Family{number, number});
    }
    layout.add(kConsoleActionRows).add(kConsoleSignals);
    return layout;
}

GtkWidget* create_console_dialog() {
    return buildDialog(consoleDialogLayout());
}

// No accelerators or focus rows are given, so the builder makes no accelerator group on their
// account and grabs neither focus nor default.
DialogLayout consoleSetupDialogLayout() {
    using namespace console_layout;
    DialogLayout layout;
    layout.add(kSetupRows).add(kSetupSignals);
    return layout;
}

GtkWidget* create_console_setup_dialog() {
    return buildDialog(consoleSetupDialogLayout());
}
