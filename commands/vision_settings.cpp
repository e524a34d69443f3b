/*
 * Opens the modal settings dialog and moves values between its widgets and the preferences through
 * one table of rows. The table serves both directions: it fills the widgets from the current
 * record, and after OK it is built again over the record being edited, so that the widgets are
 * read into that one. The command text is copied separately, because its row is bound to no field.
 */
#include "commands/vision_settings.h"

#include "app/ui_value_gtk.h"
#include "app/ui_value_row.h"
#include "config/attribute_fields.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "dialogs/dialog_registry.h"
#include "dialogs/vision_settings_dialog.h"

#include <array>
#include <cfloat>
#include <climits>
#include <iterator>
#include <memory>

namespace {

UIValue visionSwitch(const char* name, bool* field) {
    return boundUIValue(kUIBool, name, field, 0, 1);
}
UIValue visionInt(const char* name, int* field) {
    return boundUIValue(kUIInt, name, field, -INT_MAX, INT_MAX);
}
UIValue visionLength(const char* name, double* field) {
    return boundUIValue(kUIDouble, name, field, -DBL_MAX, DBL_MAX);
}
// Bound to no field: the entry's text is copied into locate_cmd by the caller, within its size.
UIValue visionCommand(const char* text) {
    UIValue row = boundUIValue(kUIString, "command_entry", nullptr, 0, 0);
    row.text = text;
    return row;
}

constexpr int kVisionRows = 11;
using VisionRows = std::array<UIValue, kVisionRows>;

// The rows point into p and must not be used after it is gone. Their number must equal
// kVisionRows: with one too few, the array would end in an element that names no widget.
VisionRows visionRows(QorControlPrefs& p) {
    return {
        visionSwitch("enable_checkbutton", &p.target_location_enabled),
        visionSwitch("autostart_checkbutton", &p.target_location_autostart),
        visionInt("tool_spinbutton", &p.target_location_tool),
        visionCommand(p.locate_cmd),
        visionLength("working_z_spinbutton", &p.target_location_working_z),
        visionLength("x_offset_spinbutton", &p.target_location_offset_x),
        visionLength("y_offset_spinbutton", &p.target_location_offset_y),
        visionLength("scale_spinbutton", &p.target_location_scale),
        visionLength("length_spinbutton", &p.target_location_image_length),
        visionLength("height_spinbutton", &p.target_location_image_height),
        visionInt("output_spinbutton", &p.target_location_output),
    };
}

// Read into the record current now (a reload while the dialog was open replaced the one filled) and
// published whole: a vision run on a worker reads these fields.
void readVisionDialog(QorControlPrefs& edited) {
    VisionRows rows = visionRows(edited);
    readCommittedUIValues(g_vision_settings_dialog, rows.data(), kVisionRows);
    // Looked up by name, so the rows can be reordered without touching this copy.
    const int command = findUIValue("command_entry", rows.data(), kVisionRows);
    copyText(edited.locate_cmd, sizeof edited.locate_cmd, rows[command].text.c_str());
}

}  // namespace

void on_vision_settings_activate(GtkAction*, gpointer) {
    if (!g_vision_settings_dialog) {
        g_vision_settings_dialog = create_vision_settings_dialog();
    }
    {
        // Held while the rows point into the record, and let go before the dialog's main loop,
        // during which another record may take its place.
        const std::shared_ptr<QorControlPrefs> prefs = currentPrefs();
        VisionRows rows = visionRows(*prefs);
        fillUIValues(g_vision_settings_dialog, rows.data(), kVisionRows);
    }
    const gint response = gtk_dialog_run(GTK_DIALOG(g_vision_settings_dialog));
    // Hidden, not destroyed: the widgets keep the typed values for readVisionDialog, and after a
    // cancel the next opening fills them afresh.
    gtk_widget_hide(g_vision_settings_dialog);
    if (response != GTK_RESPONSE_OK) {
        return;
    }
    editCurrentPrefs(readVisionDialog);
    g_save_on_exit = true;
}
