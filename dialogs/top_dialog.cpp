/*
 * Describes a program selection dialog laid out like a numeric keypad and builds it from constant
 * tables. Twelve radio buttons in one group stand for programs 1 to 12, and larger buttons start,
 * pause and stop. The radio buttons come from a single pattern whose names hold a number
 * placeholder, filled in for each key as the layout is gathered. The first key listed leads the
 * group, so it has to be added before the others that join it.
 */
#include "dialogs/top_dialog.h"

#include "dialogs/dialog_builder.h"

namespace top_layout {
namespace {

using K = WidgetKind;

constexpr int kExpandFill = GTK_EXPAND | GTK_FILL;

// Row 0 holds the text, rows 1 to 4 the keypad and row 5 the Pause and Stop keys. All cells are
// the same size, so a larger key is made by spanning several of them.
constexpr DialogNode kTopFrameRows[] = {
    widgetRow(K::Dialog, "top_dialog")
        .title("Top")
        .position(GTK_WIN_POS_CENTER)
        .modal()
        .typeHint(GDK_WINDOW_TYPE_HINT_DIALOG),
    widgetRow(K::DialogBox, "dialog_vbox1").in("top_dialog"),
    widgetRow(K::Table, "top_buttons_table")
        .in("dialog_vbox1")
        .pack(true, true, 1)
        .cells(6, 4)
        .homogeneous()
        .border(8)
        .tableSpacing(8, 8),
    widgetRow(K::Label)
        .in("top_buttons_table")
        .attach(0, 4, 0, 1)
        .options(GTK_FILL, 0)
        .text("Most frequently used programs:")
        .miscPadding(0, 5),
    // Only fills the keypad's Num Lock place: no handler, and never the default.
    widgetRow(K::Button, "button5")
        .in("top_buttons_table")
        .attach(0, 1, 1, 2)
        .options(GTK_FILL, kExpandFill)
        .text("Num Lock")
        .tooltip("Not Used"),
};

// A program button: the key that loads it, the caption it shows until the creator puts the program's
// name there, and where the key sits on the keypad.
struct ProgramKey {
    // The program's number, which fills the placeholder in the widget names. It is not the digit
    // on the key: program 10 sits on the keypad's 1.
    int number;
    // Cells of the button table, counted from 0; the text above the keys takes row 0, so the keys
    // start at row 1.
    int row, column;
    const char* caption;
    const char* tooltip;
};

// In the order they are made: program 7 (the keypad's 4) leads the group, so it is active when built.
constexpr ProgramKey kProgramKeys[] = {
    {7, 3, 0, "Program 4", "4"},
    {8, 3, 1, "Program 5", "5"},
    {9, 3, 2, "Program 6", "6"},
    {10, 4, 0, "Program 1", "1"},
    {11, 4, 1, "Program 2", "2"},
    {12, 4, 2, "Program 3", "3"},
    {4, 2, 0, "Program 7", "7"},
    {5, 2, 1, "Program 8", "8"},
    {6, 2, 2, "Program 9", "9"},
    {3, 1, 3, "Program -", "Numeric keypad -"},
    {2, 1, 2, "Program *", "Numeric keypad *"},
    {1, 1, 1, "Program /", "Numeric keypad /"},
};

// Must name the button of the first entry in kProgramKeys. If another key is moved to the front,
// this name has to change with it, or the buttons would ask to join a leader that is not yet made.
constexpr const char* kGroupLeader = "program7_radiobutton";

// For the entry {10, 4, 0} this gives program10_radiobutton in column 0 of row 4, with the caption
// Program 1. The caption's label gets its own name, program10_label, so its text can be replaced
// without touching the button.
constexpr DialogNode programButton(const ProgramKey& key) {
    return widgetRow(K::ImageRadioButton, "program%d_radiobutton")
        .in("top_buttons_table")
        .attach(key.column, key.column + 1, key.row, key.row + 1)
        .options(GTK_FILL, 0)
        .pushButton()
        .pixmap("save.xpm")
        .text(key.caption)
        .inner("", "", "", "program%d_label")
        .tooltip(key.tooltip);
}

// GTK sends toggled for both buttons when the choice in a group moves, the one switched off and
// the one switched on, so the handler has to check which state its button is in.
constexpr SignalRow kProgramSignals[] = {
    {"program%d_radiobutton", "toggled", "on_program_radiobutton_toggled"}};

// Sets no cell, because the command keys differ in size; each use adds its own attach.
constexpr DialogNode commandButton(const char* name, const char* pixmap, const char* caption,
                                   const char* tooltip) {
    return widgetRow(K::ImageButton, name)
        .in("top_buttons_table")
        .options(GTK_FILL, 0)
        .pixmap(pixmap)
        .text(caption)
        .tooltip(tooltip)
        .canDefault();
}

// Start covers rows 2 to 5 of column 3 and replaces the helper's options so that it also grows in
// height. Pause covers columns 0 and 1 of the bottom row, and Stop column 2.
constexpr DialogNode kTopCommandRows[] = {
    commandButton("button3", "stop.xpm", "Stop", "Stop a running program (DEL).").attach(2, 3, 5, 6),
    commandButton("button4", "pause.xpm", "Pause", "Pause a running program (Ins).").attach(0, 2, 5, 6),
    commandButton("button2", "start.xpm", "Start", "Start executing program (+ / Enter).")
        .attach(3, 4, 2, 6)
        .options(GTK_FILL, kExpandFill),
    widgetRow(K::DialogActionArea, "dialog_action_area1").in("top_dialog"),
    widgetRow(K::StockButton, "closebutton1")
        .in("dialog_action_area1")
        .stock("gtk-close")
        .response(GTK_RESPONSE_CLOSE)
        .tooltip("Close this window."),
};

// Press and release go to the same handler, which can tell them apart only by the type in the
// event it receives.
constexpr SignalRow kTopDialogSignals[] = {
    {"top_dialog", "delete_event", "gtk_widget_hide"},
    {"top_dialog", "key_press_event", "on_top_dialog_key_press_event"},
    {"top_dialog", "key_release_event", "on_top_dialog_key_press_event"},
};

// The close button's signal is connected swapped, so gtk_widget_hide receives the dialog; with a
// normal connection it would receive, and hide, the button itself.
constexpr SignalRow kTopCommandSignals[] = {
    {"button3", "clicked", "on_button3_clicked"},
    {"button4", "clicked", "on_button4_clicked"},
    {"button2", "clicked", "on_button2_clicked"},
    {"closebutton1", "clicked", "gtk_widget_hide", "top_dialog", G_CONNECT_SWAPPED},
};

constexpr AcceleratorRow kTopKeys[] = {{"closebutton1", "clicked", GDK_Escape}};

}  // namespace
}  // namespace top_layout

DialogLayout topDialogLayout() {
    using namespace top_layout;
    DialogLayout layout;
    layout.add(kTopFrameRows).add(kTopDialogSignals);
    for (const ProgramKey& key : kProgramKeys) {
        const DialogNode button = programButton(key);
        // The first key is added without a group and so starts one; each later key joins it by the
        // leader's name.
        const DialogNode rows[] = {key.number == kProgramKeys[0].number ? button
                                                                        : button.group(kGroupLeader)};
        // A family from n to n makes exactly one button: 7 to 7 gives program7_radiobutton. The
        // keys go in one at a time because their cells and captions do not follow from the number.
        layout.add(rows, Family{key.number, key.number}).add(kProgramSignals, Family{key.number, key.number});
    }
    layout.add(kTopCommandRows).add(kTopCommandSignals).add(kTopKeys);
    return layout;
}

GtkWidget* create_top_dialog() {
    return buildDialog(topDialogLayout());
}
