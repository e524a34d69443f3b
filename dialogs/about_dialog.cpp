/*
 * Describes the about window as constant tables and joins them into the layout that buildDialog
 * turns into widgets. The frame and the empty usage table come first, then three widgets for each
 * tool, then the button row with its signals, key and focus. Rows name their parents, and the
 * builder makes them in order and leaves out a row whose parent does not exist yet, so a container
 * must be added before its contents.
 */
#include "dialogs/about_dialog.h"

#include "dialogs/dialog_builder.h"

#include <iterator>

namespace about_layout {
namespace {

using K = WidgetKind;

// The description's last three lines, the maker's two and the author's, are this program's own.
constexpr const char* kAboutText =
    "QorControl \n\nCNC Motion Control Interpolator\nfor 2D/3D stepper and servo systems.\n\n"
    "Made by the QorControl project\nfor routers, mills, engravers and lasers.\n"
    "Written by the QorControl developers.";

// Packing is left to the caller, because the description expands with the window and the other
// labels do not.
constexpr DialogNode centredLabel(const char* name, const char* text, int xPad, int yPad) {
    return widgetRow(K::Label, name)
        .in("vbox3")
        .text(text)
        .justify(GTK_JUSTIFY_CENTER)
        .miscPadding(xPad, yPad);
}

// Tool row (0 to 4) of the usage table: its caption (right-aligned), its hours (display only) and
// their unit (left-aligned).
constexpr DialogNode toolLabel(const char* name, int row, int column, float xAlign, const char* text) {
    return widgetRow(K::Label, name)
        .in("table93")
        .attach(column, column + 1, row, row + 1)
        .options(GTK_FILL, 0)
        .align(xAlign, 0.5)
        .text(text);
}
// Insensitive stops the operator from editing, but code can still set the value. GTK clamps a spin
// button's value to its range, so the upper bound has to stay above any real count of hours.
constexpr DialogNode toolHours(const char* name, int row) {
    return widgetRow(K::SpinButton, name)
        .in("table93")
        .rowField(row)
        .adjust(0, 0, 1000000000, 1, 10)
        .digits(3)
        .numeric()
        .insensitive();
}

// The window must be the first row, since the builder takes row 0 as the toplevel. The table's
// five rows match the five tool captions below.
constexpr DialogNode kAboutRows[] = {
    widgetRow(K::Window, "about_dialog")
        .title("About QorControl:")
        .position(GTK_WIN_POS_CENTER)
        .modal()
        .defaultSize(288, 200),
    widgetRow(K::VBox, "vbox3").in("about_dialog").border(2),
    centredLabel("about_label", kAboutText, 5, 5).pack(true, true),
    widgetRow(K::Image, "pixmap3").in("vbox3").pack(true, true).pixmap("vantrel.xpm").miscPadding(10, 5),
    centredLabel("version_label", "Version", 1, 5).pack(false, false),
    centredLabel("disclaimer_label", "This program runs better on Linux.", 0, 2).pack(false, false),
    widgetRow(K::Frame, "frame86")
        .in("vbox3")
        .pack(false, true)
        .border(7)
        .title("Total Tool Usage Times:", "label16620"),
    widgetRow(K::Table, "table93").in("frame86").cells(5, 3).border(3).tableSpacing(1, 1),
};

// Tools 1 to 5, one table row each: the names of its caption and of its unit label.
constexpr const char* kToolCaptions[] = {"label16621", "label16631", "label16632", "label16633",
                                         "label16634"};
// Needs an entry for every caption: the loop that reads both arrays is bounded by kToolCaptions
// alone.
constexpr const char* kToolUnits[] = {"label16626", "label16635", "label16636", "label16637", "label16638"};

constexpr DialogNode kAboutButtonRows[] = {
    widgetRow(K::HButtonBox, "hbuttonbox1").in("vbox3").pack(false, true).border(4).spacing(30),
    widgetRow(K::Button, "close").in("hbuttonbox1").text("Close").tooltip("Close this window.").canDefault(),
};

// The swapped connection hands about_dialog to gtk_widget_hide in place of the clicked button, so
// the window is hidden and not the button.
constexpr SignalRow kAboutSignals[] = {
    {"about_dialog", "delete_event", "gtk_widget_hide"},
    {"close", "clicked", "gtk_widget_hide", "about_dialog", G_CONNECT_SWAPPED},
};
// Escape emits clicked on the button and so takes the same path as a press of it.
constexpr AcceleratorRow kAboutKeys[] = {{"close", "clicked", GDK_Escape}};
// Grabbing the default works only because the button's row is marked canDefault.
constexpr FocusRow kAboutFocus[] = {{"close", true, true}};

}  // namespace
}  // namespace about_layout

DialogLayout aboutDialogLayout() {
    using namespace about_layout;
    DialogLayout layout;
    layout.add(kAboutRows);
    for (int row = 0; row < int(std::size(kToolCaptions)); ++row) {
        // A family of one member puts the tool's number in place of %d: row 0 gives
        // tool1_spinbutton and the caption "Tool 1:". Table rows count from 0, tools from 1.
        const DialogNode tool[] = {toolLabel(kToolCaptions[row], row, 0, 1, "Tool %d:"),
                                   toolHours("tool%d_spinbutton", row),
                                   toolLabel(kToolUnits[row], row, 2, 0, "hours.")};
        layout.add(tool, Family{row + 1, row + 1});
    }
    layout.add(kAboutButtonRows).add(kAboutSignals).add(kAboutKeys).add(kAboutFocus);
    return layout;
}

GtkWidget* create_about_dialog() {
    return buildDialog(aboutDialogLayout());
}
