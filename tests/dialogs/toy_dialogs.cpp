/*
 * Describes two windows as constexpr tables and hands them out as DialogLayout values; no widget
 * is created here. Rows refer to each other by widget name or key, and each child row stands after
 * the row of its parent. toyDialogLayout joins the fixed rows, a numbered family and the closing
 * rows in that order, then adds the signal, key, mnemonic and focus tables, which find their
 * widgets by the same names. quietWindowLayout needs only rows and signals.
 */
#include "tests/dialogs/toy_dialogs.h"

namespace {

using K = WidgetKind;

constexpr const char* kUnitItems[] = {"", "mm", "in"};

// A row made with keyed() has a key in place of a widget name, so that later rows can use it as
// their parent, as "content", "form" and "modes" are used here. Renaming a key means changing each
// in() that uses it, and kToyMnemonics too for "speed_label".
constexpr DialogNode kToyRows[] = {
    widgetRow(K::Dialog, "toy_dialog").title("Toy Dialog:").typeHint(GDK_WINDOW_TYPE_HINT_DIALOG),
    widgetRow(K::DialogBox, "dialog_vbox90").in("toy_dialog"),
    widgetRow(K::VBox).keyed("content").in("dialog_vbox90").pack(true, true),
    widgetRow(K::Frame).keyed("form_frame").in("content").pack(true, true).title("Head:"),
    widgetRow(K::Table).keyed("form").in("form_frame").cells(3, 3).border(2),
    widgetRow(K::Label).keyed("speed_label").in("form").rowLabel(0).text("_Speed:").mnemonic(),
    widgetRow(K::SpinButton, "speed_spinbutton")
        .in("form")
        .rowField(0)
        .adjust(250, 1, 10000, 1, 10)
        .digits(1)
        .numeric(),
    widgetRow(K::Label, "label2").in("form").rowUnit(0).text("mm/s"),
    widgetRow(K::Label).in("form").rowLabel(1).text("Name:"),
    widgetRow(K::Entry, "name_entry")
        .in("form")
        .rowField(1)
        .text("Head")
        .maxLength(16)
        .tooltip("The head's name."),
    widgetRow(K::Label).in("form").rowLabel(2).text("Units:"),
    widgetRow(K::Combo, "units_combo").in("form").rowField(2).items(kUnitItems),
    widgetRow(K::ComboEntry, "units_combo_entry").in("units_combo").readOnly().tooltip("Length unit."),
    widgetRow(K::HBox).keyed("modes").in("content"),
    widgetRow(K::RadioButton, "mode_a_radiobutton").in("modes").text("Mode _A"),
    widgetRow(K::RadioButton, "mode_b_radiobutton")
        .in("modes")
        .text("Mode _B")
        .group("mode_a_radiobutton")
        .active(),
    widgetRow(K::CheckButton, "enable_checkbutton").in("modes").text("_Enable"),
    widgetRow(K::ImageButton, "home_button").in("modes").stock("gtk-home").text("_Home").hidden(),
    widgetRow(K::Image, "missing_image").in("modes").pixmap("no_such_icon.xpm"),
    widgetRow(K::Table).keyed("tools").in("content").cells(3, 2),
};

// Tool 1 to 3, one table row each; tool 3's field has a narrower range.
constexpr Family kTools{1, 3, 10, 1, 0};
// Kept apart from kToolRows because kToolDifferences builds tool 3's field from it. The attachment
// gives column 1 of the first table row, beside the button in column 0.
constexpr DialogNode kToolSpin = widgetRow(K::SpinButton, "tool%d_spinbutton")
                                     .in("tools")
                                     .attach(1, 2, 0, 1)
                                     .adjust(0, -100, 100, 0.1, 1)
                                     .digits(2);
// %d takes the tool's number, so tool 2 gets tool2_button with the text "Tool 2"; the tooltip has
// %c and so takes a character.
constexpr DialogNode kToolRows[] = {
    widgetRow(K::ImageButton, "tool%d_button")
        .in("tools")
        .attach(0, 1, 0, 1)
        .options(GTK_FILL, 0)
        .pixmap("top_arrow.xpm")
        .text("Tool %d")
        .tooltip("Code %c."),
    kToolSpin,
};
// kToolSpin is constant, so adjust() yields a changed copy: tool 3 keeps the name pattern, cell
// and two digits but runs from -10 to 10 instead of -100 to 100.
constexpr FamilyDifference kToolDifferences[] = {{3, 3, kToolSpin.adjust(0, -10, 10, 0.1, 1)}};

constexpr DialogNode kToyTailRows[] = {
    widgetRow(K::Notebook, "toy_notebook").in("content").scrollableTabs(),
    widgetRow(K::Label).in("toy_notebook").text("First page").tab("_First", "first_tab_label"),
    widgetRow(K::VBox).keyed("second_page").in("toy_notebook").tab("Second").plainTab(),
    widgetRow(K::Label).in("second_page").text("Second page"),
    widgetRow(K::DialogActionArea, "dialog_action_area90").in("toy_dialog"),
    widgetRow(K::StockButton, "cancelbutton90")
        .in("dialog_action_area90")
        .stock("gtk-cancel")
        .response(GTK_RESPONSE_CANCEL),
    widgetRow(K::StockButton, "okbutton90")
        .in("dialog_action_area90")
        .stock("gtk-ok")
        .response(GTK_RESPONSE_OK),
};

// With G_CONNECT_SWAPPED the handler gets the named object first, so Cancel hides toy_dialog and
// not the button itself. gtk_true answers TRUE to scroll_event, which ends the emission before the
// spin button can change its value with the wheel.
constexpr SignalRow kToySignals[] = {
    {"toy_dialog", "delete_event", "gtk_widget_hide"},
    {"speed_spinbutton", "value_changed", "on_speed_spinbutton_changed"},
    {"speed_spinbutton", "scroll_event", "gtk_true"},
    {"name_entry", "changed", "on_name_entry_changed"},
    {"mode_a_radiobutton", "toggled", "on_mode_radiobutton_toggled"},
    {"mode_b_radiobutton", "toggled", "on_mode_radiobutton_toggled"},
    {"enable_checkbutton", "toggled", "on_enable_checkbutton_toggled", "toy_dialog"},
    {"cancelbutton90", "clicked", "gtk_widget_hide", "toy_dialog", G_CONNECT_SWAPPED},
    {"okbutton90", "clicked", "on_okbutton90_clicked"},
};
constexpr SignalRow kToolSignals[] = {{"tool%d_button", "clicked", "on_tool_button_clicked"}};
// Escape emits "clicked" on the Cancel button, so it hides the dialog through that button's row in
// kToySignals.
constexpr AcceleratorRow kToyKeys[] = {{"cancelbutton90", "clicked", GDK_Escape}};
constexpr MnemonicRow kToyMnemonics[] = {{"speed_label", "speed_spinbutton"}};
constexpr FocusRow kToyFocus[] = {{"name_entry", true, false}, {"okbutton90", false, true}};

constexpr DialogNode kQuietRows[] = {
    widgetRow(K::Window, "quiet_window").title("Quiet"),
    widgetRow(K::VBox, "vbox1").in("quiet_window"),
    widgetRow(K::Label).in("vbox1").text("Nothing to say."),
    widgetRow(K::Button, "close_button").in("vbox1").text("_Close"),
};
constexpr SignalRow kQuietSignals[] = {
    {"close_button", "clicked", "gtk_widget_hide", "quiet_window", G_CONNECT_SWAPPED}};

}  // namespace

DialogLayout toyDialogLayout() {
    DialogLayout layout;
    // The family has to follow kToyRows, which declare its parent "tools", and its place before
    // the tail keeps the tools ahead of the notebook in "content".
    layout.add(kToyRows).add(kToolRows, kTools, kToolDifferences).add(kToyTailRows);
    // The tool signals take the same kTools as the tool rows, so that both expand to the same
    // button names.
    layout.add(kToySignals).add(kToolSignals, kTools).add(kToyKeys).add(kToyMnemonics).add(kToyFocus);
    return layout;
}

DialogLayout quietWindowLayout() {
    DialogLayout layout;
    layout.add(kQuietRows).add(kQuietSignals);
    return layout;
}
