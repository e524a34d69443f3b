/*
 * Describes the motor curve editor as constant tables and hands them to the dialog engine, which
 * turns them into widgets. Two template spin buttons, one for frequency and one for torque, are
 * repeated for each point, so a change to a template reaches all twelve rows. The layout function
 * joins the frame, the points, the buttons, the signals and the Escape key in that order, with
 * parents ahead of the rows that name them.
 */
#include "dialogs/freq_torque_dialog.h"

#include "dialogs/dialog_builder.h"

namespace freq_torque_layout {
namespace {

using K = WidgetKind;

// Point N of the table is on row N + 2, below the title and the column heads.
constexpr int kFirstPointRow = 2;
// The table height and the last point's number both follow from this: 2 + 12 gives 14 rows, and
// the points are numbered 0 to 11 in the widget names.
constexpr int kPoints = 12;

constexpr DialogNode kFreqTorqueRows[] = {
    widgetRow(K::Window, "freq_torque_dialog")
        .title("Frequency / Torque Table:")
        .position(GTK_WIN_POS_CENTER)
        .modal(),
    widgetRow(K::VBox, "vbox9").in("freq_torque_dialog"),
    widgetRow(K::Table, "table31")
        .in("vbox9")
        .pack(true, true)
        .cells(kFirstPointRow + kPoints, 2)
        .border(4)
        .tableSpacing(2, 4),
    widgetRow(K::Label, "label445")
        .in("table31")
        .attach(0, 2, 0, 1)
        .options(GTK_FILL, 0)
        .text("Frequency / Torque Table:")
        .justify(GTK_JUSTIFY_CENTER)
        .miscPadding(2, 4),
    widgetRow(K::Label, "label446")
        .in("table31")
        .attach(0, 1, 1, 2)
        .options(GTK_FILL, 0)
        .text("Frequency (rpm):")
        .justify(GTK_JUSTIFY_CENTER),
    widgetRow(K::Label, "label447")
        .in("table31")
        .attach(1, 2, 1, 2)
        .options(GTK_FILL, 0)
        .text("Torque (Nm):")
        .justify(GTK_JUSTIFY_CENTER),
};

// A point's spin button in its column, on the first point's row.
constexpr DialogNode pointSpin(const char* name, int column, double value, double upper, double step,
                               double page, int digits, const char* tooltip) {
    // The lower bound is fixed at 0 for both columns, so neither a negative frequency nor a
    // negative torque can be entered.
    return widgetRow(K::SpinButton, name)
        .in("table31")
        .attach(column, column + 1, kFirstPointRow, kFirstPointRow + 1)
        .options(GTK_EXPAND | GTK_FILL, 0)
        .adjust(value, 0, upper, step, page)
        .digits(digits)
        .numeric()
        .tooltip(tooltip);
}

// One point's row; the family moves it down a row per point.
constexpr DialogNode kPointRows[] = {
    pointSpin("freq_%d_spinbutton", 0, 100, 30000, 1, 10, 0, "Motor rotation frequency (RPM)."),
    pointSpin("torque_%d_spinbutton", 1, 0, 100, 0.1, 1, 2, "Motor torque at specified frequency (Nm)."),
};

constexpr DialogNode kButtonRows[] = {
    widgetRow(K::HButtonBox, "hbuttonbox8")
        .in("vbox9")
        .pack(false, true)
        .border(4)
        .layout(GTK_BUTTONBOX_SPREAD)
        .spacing(30),
    widgetRow(K::Button, "freq_torque_ok_button")
        .in("hbuttonbox8")
        .text("OK")
        .tooltip("Save settings a close this window.")
        .canDefault(),
    widgetRow(K::Button, "freq_torque_cancel_button")
        .in("hbuttonbox8")
        .text("Cancel")
        .tooltip("Close this window discarding changes.")
        .canDefault(),
};

// Cancel is connected swapped so that gtk_widget_hide receives the dialog; connected plainly, it
// would get the button and hide that instead.
constexpr SignalRow kFreqTorqueSignals[] = {
    {"freq_torque_dialog", "delete_event", "gtk_widget_hide"},
    {"freq_torque_ok_button", "clicked", "on_freq_torque_ok_button_clicked"},
    {"freq_torque_cancel_button", "clicked", "gtk_widget_hide", "freq_torque_dialog", G_CONNECT_SWAPPED},
};
// Escape emits clicked on the Cancel button, so both take the same path.
constexpr AcceleratorRow kFreqTorqueKeys[] = {{"freq_torque_cancel_button", "clicked", GDK_Escape}};

}  // namespace
}  // namespace freq_torque_layout

DialogLayout freqTorqueDialogLayout() {
    using namespace freq_torque_layout;
    DialogLayout layout;
    // The numbers replace %d in the names. With the row step of 1, freq_0_spinbutton stays on
    // table row 2 and freq_11_spinbutton lands on row 13, the last of the 14.
    Family points{0, kPoints - 1};
    points.rowStep = 1;
    layout.add(kFreqTorqueRows).add(kPointRows, points).add(kButtonRows);
    layout.add(kFreqTorqueSignals).add(kFreqTorqueKeys);
    return layout;
}

GtkWidget* create_freq_torque_dialog() {
    return buildDialog(freqTorqueDialogLayout());
}
