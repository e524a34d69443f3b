// Opening the settings dialog: built once and locked, then filled from the current preferences at
// every opening, so edits that were not applied are gone.
#include "settings/settings_dialog_frame.h"

#include "app/widget_lookup.h"
#include "app/work_area_view.h"
#include "config/qorcontrol_prefs.h"
#include "dialogs/dialog_registry.h"
#include "dialogs/settings_dialog.h"
#include "settings/admin_lock.h"
#include "settings/freq_torque.h"
#include "settings/settings_binding_pages.h"
#include "settings/settings_page_fit.h"

#include <string>

namespace {

constexpr int kUnitLabels = 59;

GtkWidget* settingsWidget(const std::string& name) {
    return lookup_widget(g_settings_dialog, name.c_str());
}

// Unit labels that a page does not have are no fault: quietly skipped, unlike a bound widget.
void showUnitNames(const QorControlPrefs& prefs) {
    for (int n = 1; n <= kUnitLabels; ++n) {
        const std::string name = "units" + std::to_string(n) + "_label";
        if (GtkWidget* label = GTK_WIDGET(g_object_get_data(G_OBJECT(g_settings_dialog), name.c_str()))) {
            gtk_label_set_text(GTK_LABEL(label), prefs.lengthUnitName());
        }
    }
}

void prepareCurvesAndDistances() {
    for (const char* curve : {"x_torque_freq_curve", "y_torque_freq_curve", "z_torque_freq_curve"}) {
        gtk_widget_set_sensitive(settingsWidget(curve), FALSE);
    }
    for (const char* spin : {"x_turn_dist_spinbutton", "y_turn_dist_spinbutton", "z_turn_dist_spinbutton"}) {
        gtk_spin_button_set_digits(GTK_SPIN_BUTTON(settingsWidget(spin)), 6);
    }
}

void showUnitChoice(const QorControlPrefs& prefs) {
    setComboTexts(settingsWidget("units_combo"), QorControlPrefs::lengthUnitNames());
    gtk_entry_set_text(GTK_ENTRY(settingsWidget("units_combo_entry")), prefs.lengthUnitName());
}

void fillSettingsDialog(QorControlPrefs& prefs) {
    showUnitNames(prefs);
    prepareCurvesAndDistances();
    showUnitChoice(prefs);
    fillSettingsPages(g_settings_dialog, prefs);
    setAllTorqueCurveRulers();
    on_turn_dist_spinbutton_changed(nullptr, nullptr);
}

}  // namespace

void on_settings_activate(GtkAction*, gpointer) {
    if (settingsRefusedWhileRunning()) {
        return;
    }
    const std::shared_ptr<QorControlPrefs> prefs = currentPrefs();
    if (!prefs) {
        return;
    }
    if (!g_settings_dialog) {
        g_settings_dialog = create_settings_dialog();
        fitNotebookToShownPage(settingsWidget("notebook"));
        setAdminAccess(false);
    }
    fillSettingsDialog(*prefs);
    GtkWindow* window = GTK_WINDOW(g_settings_dialog);
    gtk_widget_show(g_settings_dialog);
    gtk_window_maximize(window);
    if (g_main_window) {
        gtk_window_set_transient_for(window, GTK_WINDOW(g_main_window));
    }
    gtk_window_maximize(window);
}
