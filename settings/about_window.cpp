/*
 * Opens the about window on request: builds the dialog once, then at each opening has the
 * controller store its tool times, copies the stored times into the spin buttons as hours and
 * shows the window. The dialog stays in g_about_dialog and is reused.
 */
#include "settings/about_window.h"

#include "app/widget_lookup.h"
#include "app/window_placement.h"
#include "app/work_area_view.h"
#include "config/qorcontrol_prefs.h"
#include "config/tool_usage.h"
#include "control/controller.h"
#include "dialogs/about_dialog.h"
#include "dialogs/dialog_layout.h"
#include "dialogs/dialog_registry.h"
#include "platform/program_log.h"
#include "platform/program_version.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kAboutTools = 5;
constexpr double kSecondsPerHour = 3600;

// Built once: the version never changes while the program runs.
void buildAboutDialog() {
    g_about_dialog = create_about_dialog();
    GtkWidget* version = lookup_widget(g_about_dialog, "version_label");
    if (!version || !lookup_widget(g_about_dialog, "disclaimer_label")) {
        std::fprintf(g_log_file, "Cannot find about-dialog labels.\n");
        std::exit(1);
    }
    char text[128];
    std::snprintf(text, sizeof text, catalogueText(kTextDomain, "%s version %s"), "qorcontrol",
                  kProgramVersion);
    gtk_label_set_text(GTK_LABEL(version), text);
}

void showToolHours() {
    for (int tool = 1; tool <= kAboutTools; ++tool) {
        char name[32];
        std::snprintf(name, sizeof name, "tool%d_spinbutton", tool);
        GtkWidget* hours = lookup_widget(g_about_dialog, name);
        // A tool without a spin button is skipped, and without preferences the shown values stay
        // as they are. 5400 stored seconds are set as 1.5 hours.
        if (hours && currentPrefs()) {
            gtk_spin_button_set_value(GTK_SPIN_BUTTON(hours), g_tool_usage_seconds[tool] / kSecondsPerHour);
        }
    }
}

}  // namespace

void on_about_activate(GtkAction*, gpointer) {
    if (!g_about_dialog) {
        buildAboutDialog();
    }
    // The controller holds the times of the tools that worked since the last opening.
    if (g_controller) {
        // Must run before showToolHours(), which reads g_tool_usage_seconds; without a controller
        // the times already stored are shown.
        g_controller->storeToolUsageTimes();
    }
    showToolHours();
    gtk_widget_show(g_about_dialog);
    presentNearWindow(g_about_dialog, g_main_window);
}
