/*
 * Writes controller corrections and program names into the widgets of the operating dialogs. Each
 * update returns at once while its dialog's pointer is null. Only the Z adjustment remembers what
 * it last wrote; the other two set their texts again at each call.
 */
#include "app/dialog_entries.h"

#include "app/coordinate_display_widgets.h"
#include "app/widget_lookup.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "dialogs/dialog_registry.h"
#include "platform/program_log.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

namespace {

constexpr int kTopPrograms = 12;

// The Z adjustment offset_entry shows; none until the entry of this dialog was first written.
std::optional<double> g_shown_z_adjustment;

void setEntryText(GtkWidget* entry, const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    gtk_entry_set_text(GTK_ENTRY(entry), text);
}

}  // namespace

void updateZOffsetEntry() {
    if (!g_manual_offset_dialog || !GTK_WIDGET_VISIBLE(g_manual_offset_dialog) || !g_controller) {
        return;
    }
    static KeptWidgets entry({"offset_entry"});
    GtkWidget* offset = entry.of(g_manual_offset_dialog)[0];
    // A dialog built anew has its own text in the entry, so the remembered value no longer tells
    // what is shown.
    if (entry.fresh()) {
        g_shown_z_adjustment.reset();
    }
    const double adjustment = g_controller->correctionApplied.z;
    // An empty optional differs from any number, so the first call for a dialog writes even 0.000.
    // Later an equal value leaves the entry, and anything typed there, alone.
    if (offset && g_shown_z_adjustment != adjustment) {
        setEntryText(offset, "%6.3f", adjustment);
        g_shown_z_adjustment = adjustment;
    }
}

void updateRadialAdjustmentEntry() {
    if (!g_radial_adjustment_dialog || !g_controller) {
        return;
    }
    GtkWidget* entry = lookup_widget(g_radial_adjustment_dialog, "adjustment_entry");
    if (entry) {
        setEntryText(entry, "%5.3lf", g_controller->radialAdjustment);
    }
}

void updateTopProgramLabels() {
    if (!g_top_dialog) {
        return;
    }
    const std::shared_ptr<QorControlPrefs> prefs = currentPrefs();
    for (int n = 1; n <= kTopPrograms; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "program%d_label", n);
        GtkWidget* label = lookup_widget(g_top_dialog, name);
        if (!label) {
            std::fprintf(g_log_file, "Error: Cannot find top %d label !\n", n);
            std::fflush(g_log_file);
            std::exit(1);
        }
        // Labels count from 1 and the array from 0: program1_label takes top_prog_name[0]. A name
        // that is not set leaves its label unchanged.
        const std::optional<std::string>& program = prefs->top_prog_name[n - 1];
        if (program) {
            gtk_label_set_text(GTK_LABEL(label), program->c_str());
        }
    }
}
