// Applying the settings dialog: the widgets into the current preferences, then a new controller built
// from them in place of the old one, and the preferences file rewritten.
#include "settings/settings_dialog_frame.h"

#include "app/controller_not_ready.h"
#include "app/intensity_scales.h"
#include "app/message_window.h"
#include "app/program_banner.h"
#include "app/status_text.h"
#include "app/view_commands.h"
#include "app/widget_lookup.h"
#include "app/window_title.h"
#include "app/worker_threads.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "control/controller_factory.h"
#include "control/controller_use.h"
#include "dialogs/dialog_registry.h"
#include "platform/clock.h"
#include "remote/remote_motion.h"
#include "settings/prefs_save_report.h"
#include "settings/settings_binding_pages.h"

#include <libintl.h>

namespace {

// The new controller's drivers settle before their rate and divisor are read back.
constexpr double kControllerSettleMs = 250;

void rebuildController(const QorControlPrefs& prefs) {
    g_tsc_ticks_per_second = -1;  // the new controller measures the clock again
    replaceController(createController(prefs).release());
    platform::currentClock().sleep(kControllerSettleMs);
}

// The old controller goes before the dialog is read: work that took it meanwhile keeps it, and the
// window refuses instead of waiting for that work. The drives stay on: the machine only changes its
// settings.
bool withdrawControllerForSettings() {
    if (!g_controller) {
        return true;
    }
    const bool disablesDrives = g_controller->disableDrivesOnDestroy.exchange(false);
    if (withdrawIdleController()) {
        return true;
    }
    g_controller->disableDrivesOnDestroy = disablesDrives;
    return false;
}

void showRunningRefusal() {
    showMessage(dgettext("qorcontrol", "Controller is running !"), false, true, false);
}

// The clock rate and encoder divisor the new controller found.
std::shared_ptr<QorControlPrefs> storeMeasuredValues() {
    return editCurrentPrefs([](QorControlPrefs& prefs) {
        prefs.one_second_delay = g_tsc_ticks_per_second;
        if (g_controller && g_controller->driver) {
            prefs.microstep_multiplier = g_controller->driver->getEncoderDivisor();
        }
    });
}

// Every binding into the record, lengths in the unit the dialog showed; the unit changes only after.
void readSettingsDialog(QorControlPrefs& prefs) {
    applySettingsPages(g_settings_dialog, prefs);
    GtkWidget* unit = lookup_widget(g_settings_dialog, "units_combo_entry");
    prefs.setLengthUnitByName(gtk_entry_get_text(GTK_ENTRY(unit)));
}

}  // namespace

bool settingsRefusedWhileRunning() {
    // Only the GTK thread replaces g_controller, so it reads it without a guard. A remote command
    // waiting or moving holds the controller, which the rebuild would wait for.
    if ((g_controller && g_controller->running) || g_remote_works_running > 0) {
        showRunningRefusal();
        return true;
    }
    return false;
}

bool applySettingsDialog() {
    if (settingsRefusedWhileRunning()) {
        return false;
    }
    if (!currentPrefs() || !g_settings_dialog) {
        return false;
    }
    if (!withdrawControllerForSettings()) {
        showRunningRefusal();
        return false;
    }
    // The command server and workers read the record meanwhile: they see the dialog's values whole.
    rebuildController(*editCurrentPrefs(readSettingsDialog));
    const bool saved = savePrefsOrTell(*storeMeasuredValues());
    controllerNotReady(true, true);
    return saved;
}

void on_settings_apply_button_clicked(GtkButton*, gpointer) {
    applySettingsDialog();
}

void on_settings_ok_button_clicked(GtkButton*, gpointer) {
    if (!applySettingsDialog()) {
        return;
    }
    on_view_extents_activate(nullptr, nullptr);
    gtk_window_unmaximize(GTK_WINDOW(g_settings_dialog));
    gtk_widget_hide(g_settings_dialog);
    updateWindowTitle();
    setStatusText(programBanner());
    updateIntensityScales();
}
