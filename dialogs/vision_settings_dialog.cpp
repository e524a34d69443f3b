/*
 * Describes a modal form as constant tables and passes them to the dialog engine, which turns them
 * into widgets. The form is a grid of captions, fields and units, and small constexpr helpers
 * produce the rows that repeat. Nothing here reads or stores a setting: the fields only get their
 * widget names, ranges and start values, so a changed name also matters to the code that fills the
 * form.
 */
#include "dialogs/vision_settings_dialog.h"

#include "dialogs/dialog_builder.h"
#include "dialogs/dialog_form_rows.h"

namespace vision_layout {
namespace {

using K = WidgetKind;
using namespace dialog_form;

// A length in millimetres, 5 digits, and its unit (two blanks after "mm", as the catalogue has it).
constexpr DialogNode lengthField(const char* name, int row, double value, double lower, double upper) {
    // The value moves by 0.1 per step and by 1 per page whatever the range, and numeric() keeps
    // letters out of the field. The camera scale uses this helper too; it is a plain factor, so
    // its row has no unit beside it.
    return widgetRow(K::SpinButton, name)
        .in("vision_form")
        .rowField(row)
        .adjust(value, lower, upper, 0.1, 1)
        .digits(5)
        .numeric();
}
constexpr DialogNode millimetres(int row) {
    return plainRowUnit("vision_form", row, "mm  ");
}
constexpr DialogNode label(int row, const char* text) {
    return plainRowLabel("vision_form", row, text);
}

// The parts of one setting share a row number, 1 to 11, which leaves row 0 of the twelve to the
// title. A new setting needs a free row number for its caption, field and unit, and a higher count
// in cells(). The first check button has no unit and spans columns 1 and 2 of row 1 through
// attach(1, 3, 1, 2). The output number wraps, so a step up from 256 arrives at 0.
constexpr DialogNode kVisionRows[] = {
    widgetRow(K::Dialog, "vision_settings_dialog")
        .title("Vision Settings:")
        .position(GTK_WIN_POS_CENTER)
        .modal()
        .typeHint(GDK_WINDOW_TYPE_HINT_DIALOG)
        .noSeparator(),
    widgetRow(K::DialogBox, "dialog_vbox13").in("vision_settings_dialog"),
    widgetRow(K::Table).keyed("vision_form").in("dialog_vbox13").pack(true, true).cells(12, 3),
    formTitle("vision_form", "Vision Settings:").justify(GTK_JUSTIFY_CENTER).miscPadding(2, 5),

    label(1, "Automatic target location:"),
    widgetRow(K::CheckButton, "enable_checkbutton")
        .in("vision_form")
        .attach(1, 3, 1, 2)
        .options(GTK_FILL, 0)
        .text("Enable vision target location")
        .tooltip("Enable target location using a camera"),
    label(2, "Auto start:"),
    widgetRow(K::CheckButton, "autostart_checkbutton")
        .in("vision_form")
        .rowField(2)
        .options(GTK_FILL, 0)
        .text("Automatic program start after successfull target location")
        .tooltip("Automatically start executing program after target location."),
    label(3, "Target tool number:"),
    // Not numeric: whatever is typed is taken, and committing turns it into a number within the range.
    widgetRow(K::SpinButton, "tool_spinbutton")
        .in("vision_form")
        .rowField(3)
        .options(GTK_FILL, 0)
        .adjust(5, 0, 40, 1, 1)
        .tooltip("Select lines with this tool for targer location"),
    label(4, "Capture/locate command:"),
    widgetRow(K::Entry, "command_entry")
        .in("vision_form")
        .rowField(4)
        .tooltip("External program used to perform target location"),
    label(5, "Camera working Z:"),
    lengthField("working_z_spinbutton", 5, 0, -10000, 10000).tooltip("Camera capture elevation/Z coordinate"),
    millimetres(5),
    label(6, "Camera X Offset:"),
    lengthField("x_offset_spinbutton", 6, 0, -10000, 10000).tooltip("Central image point X offset."),
    millimetres(6),
    label(7, "Camera Y Offset:"),
    lengthField("y_offset_spinbutton", 7, 0, -10000, 10000).tooltip("Central image point Y offset"),
    millimetres(7),
    // The smallest scale is the single-precision number nearest 0.01, kept exactly as stored.
    label(8, "Camera Scale:"),
    lengthField("scale_spinbutton", 8, 1, 0.00999999977648, 100).tooltip("Locate target coordinates scale"),
    label(9, "Image Length:"),
    lengthField("length_spinbutton", 9, 100, 1, 1000).tooltip("Calibrated image lenght"),
    millimetres(9),
    label(10, "Image Heigtht:"),
    lengthField("height_spinbutton", 10, 100, 1, 1000).tooltip("Callibrated image height"),
    millimetres(10),
    label(11, "Enable Camera Output:"),
    widgetRow(K::SpinButton, "output_spinbutton")
        .in("vision_form")
        .rowField(11)
        .adjust(10, 0, 256, 1, 1)
        .numeric()
        .snap()
        .wrap()
        .tooltip("Output to enable/open camera."),

    widgetRow(K::DialogActionArea, "dialog_action_area13").in("vision_settings_dialog"),
    actionButton("cancelbutton8", "dialog_action_area13", "gtk-cancel", GTK_RESPONSE_CANCEL),
    actionButton("okbutton8", "dialog_action_area13", "gtk-ok", GTK_RESPONSE_OK),
};

// Cancel and OK need no rows here: both carry a response id, and GtkDialog emits its response
// signal when such an action button is clicked. Only closing the window is connected.
constexpr SignalRow kVisionSignals[] = {{"vision_settings_dialog", "delete_event", "gtk_widget_hide"}};

}  // namespace
}  // namespace vision_layout

DialogLayout visionSettingsDialogLayout() {
    using namespace vision_layout;
    DialogLayout layout;
    layout.add(kVisionRows).add(kVisionSignals);
    return layout;
}

GtkWidget* create_vision_settings_dialog() {
    return buildDialog(visionSettingsDialogLayout());
}
