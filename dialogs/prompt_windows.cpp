#include "dialogs/prompt_windows.h"

#include "dialogs/dialog_builder.h"

namespace prompt_layout {
namespace {

using K = WidgetKind;

// Each window is modal and centred; its caller waits until a button hides it.
constexpr DialogNode promptWindow(const char* name, const char* title, int width, int height) {
    return widgetRow(K::Window, name)
        .title(title)
        .position(GTK_WIN_POS_CENTER)
        .modal()
        .defaultSize(width, height);
}

// The icon at the left of a window's text, at its natural size.
constexpr DialogNode promptIcon(const char* name, const char* box, const char* file) {
    return widgetRow(K::Image, name).in(box).pack(false, false).pixmap(file).miscPadding(10, 2);
}

// The text that takes the rest of the row beside the icon. A long text widens the window to its own
// width: its margin keeps it off the window's edge, as wide as the icon's on the other side.
constexpr DialogNode promptText(const char* name, const char* box, const char* text) {
    return widgetRow(K::Label, name)
        .in(box)
        .pack(true, true)
        .text(text)
        .justify(GTK_JUSTIFY_CENTER)
        .miscPadding(10, 0);
}

// The row of buttons under the text, spread over the window's width.
constexpr DialogNode buttonRow(const char* name, const char* box, int border) {
    return widgetRow(K::HButtonBox, name).in(box).border(border).layout(GTK_BUTTONBOX_SPREAD).spacing(20);
}

constexpr DialogNode rowButton(const char* name, const char* row, const char* caption, const char* tooltip) {
    return widgetRow(K::Button, name).in(row).text(caption).tooltip(tooltip);
}

constexpr DialogNode kMessageRows[] = {
    promptWindow("message_dialog", "Message:", 360, 140)
        .events(GDK_KEY_PRESS_MASK)
        .iconName("gtk-dialog-info")
        .typeHint(GDK_WINDOW_TYPE_HINT_DIALOG)
        .urgent(),
    widgetRow(K::VBox, "vbox5").in("message_dialog"),
    widgetRow(K::HBox, "hbox2").in("vbox5").pack(true, true),
    promptIcon("stop_pixmap", "hbox2", "bigstop.xpm"),
    promptIcon("info_pixmap", "hbox2", "info.xpm").pack(false, true),
    promptText("info_label", "hbox2", "Error !"),
    buttonRow("hbuttonbox5", "vbox5", 2).pack(true, true),
    rowButton("message_ok_button", "hbuttonbox5", " CLOSE (ESC) ", "Close this window."),
};

// The key handler passes the speed and intensity keys on to the main window.
constexpr SignalRow kMessageSignals[] = {
    {"message_dialog", "delete_event", "gtk_widget_hide"},
    {"message_dialog", "destroy_event", "gtk_widget_hide"},
    {"message_dialog", "key_press_event", "on_message_dialog_key_press_event"},
    {"message_ok_button", "clicked", "gtk_widget_hide", "message_dialog", G_CONNECT_SWAPPED},
};
constexpr AcceleratorRow kMessageKeys[] = {{"message_ok_button", "clicked", GDK_Escape}};
constexpr FocusRow kMessageFocus[] = {{"message_ok_button", true, true}};

constexpr DialogNode kQuestionRows[] = {
    promptWindow("question_dialog", "Question:", 360, 140),
    widgetRow(K::VBox, "vbox22").in("question_dialog"),
    widgetRow(K::HBox, "hbox16").in("vbox22").pack(true, true),
    promptIcon("pixmap4", "hbox16", "question.xpm"),
    promptText("question_label", "hbox16", "Question ?"),
    buttonRow("hbuttonbox16", "vbox22", 2).pack(true, true),
    rowButton("yes_button", "hbuttonbox16", " Yes ", "Confirm YES."),
    rowButton("no_button", "hbuttonbox16", " No ", "Confirm No."),
    rowButton("cancel_button", "hbuttonbox16", "Cancel", "Cancel."),
};

// Yes and No share their handler, which tells them apart by the button; Cancel answers nothing.
constexpr SignalRow kQuestionSignals[] = {
    {"question_dialog", "delete_event", "gtk_widget_hide"},
    {"yes_button", "clicked", "on_yes_button_clicked"},
    {"no_button", "clicked", "on_yes_button_clicked"},
    {"cancel_button", "clicked", "gtk_widget_hide", "question_dialog", G_CONNECT_SWAPPED},
};
constexpr AcceleratorRow kQuestionKeys[] = {{"cancel_button", "clicked", GDK_Escape}};
constexpr FocusRow kQuestionFocus[] = {{"yes_button", true, true}};

// Both fields are built shown; the caller hides the one it does not ask with.
constexpr DialogNode kValueRows[] = {
    promptWindow("value_dialog", "Enter value ?", 360, 100),
    widgetRow(K::VBox, "vbox12").in("value_dialog"),
    widgetRow(K::HBox, "hbox3").in("vbox12").pack(true, true),
    widgetRow(K::Image, "pixmap2")
        .in("hbox3")
        .pack(false, false)
        .pixmap("question.xpm")
        .align(0.2, 0.2)
        .miscPadding(2, 2),
    widgetRow(K::VBox, "vbox13").in("hbox3").pack(true, true, 4).border(2),
    widgetRow(K::Label, "value_label")
        .in("vbox13")
        .pack(false, false)
        .text("_Please enter a value ?")
        .mnemonic()
        .miscPadding(0, 4),
    widgetRow(K::SpinButton, "value_spinbutton")
        .in("vbox13")
        .pack(false, false)
        .adjust(1, -1e20, 1e20, 0.5, 1)
        .digits(4)
        .numeric()
        .tooltip("Please answer the question here."),
    widgetRow(K::Entry, "value_entry").in("vbox13").pack(false, false),
    buttonRow("hbuttonbox11", "vbox12", 4).pack(false, true),
    rowButton("value_ok_button", "hbuttonbox11", " OK ", "Confirm value."),
    rowButton("value_cancel_button", "hbuttonbox11", "Cancel ", "Cancel operation."),
};

constexpr SignalRow kValueSignals[] = {
    {"value_dialog", "delete_event", "gtk_widget_hide"},
    {"value_ok_button", "clicked", "on_value_ok_button_clicked"},
    {"value_cancel_button", "clicked", "gtk_widget_hide", "value_dialog", G_CONNECT_SWAPPED},
};
constexpr AcceleratorRow kValueKeys[] = {{"value_cancel_button", "clicked", GDK_Escape}};
constexpr FocusRow kValueFocus[] = {{"value_spinbutton", true, false}, {"value_ok_button", false, true}};

}  // namespace
}  // namespace prompt_layout

DialogLayout messageDialogLayout() {
    using namespace prompt_layout;
    DialogLayout layout;
    layout.add(kMessageRows).add(kMessageSignals).add(kMessageKeys).add(kMessageFocus);
    return layout;
}

DialogLayout questionDialogLayout() {
    using namespace prompt_layout;
    DialogLayout layout;
    layout.add(kQuestionRows).add(kQuestionSignals).add(kQuestionKeys).add(kQuestionFocus);
    return layout;
}

DialogLayout valueDialogLayout() {
    using namespace prompt_layout;
    DialogLayout layout;
    layout.add(kValueRows).add(kValueSignals).add(kValueKeys).add(kValueFocus);
    return layout;
}

GtkWidget* create_message_dialog() {
    return buildDialog(messageDialogLayout());
}

GtkWidget* create_question_dialog() {
    return buildDialog(questionDialogLayout());
}

GtkWidget* create_value_dialog() {
    return buildDialog(valueDialogLayout());
}
