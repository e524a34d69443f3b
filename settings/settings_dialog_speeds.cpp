// The Dynamics page's maximum linear speeds, and the set-up button that measures the bus drives' home
// rotor positions.
#include "settings/settings_dialog_frame.h"

#include "app/controller_not_ready.h"
#include "app/gtk_iterations.h"
#include "app/message_window.h"
#include "app/widget_lookup.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "control/controller_feed.h"
#include "dialogs/dialog_registry.h"
#include "platform/program_log.h"

#include <libintl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kQorBusUdp = 4;
constexpr int kRotorMessageIterations = 10;

const char* rotorText(const char* text) {
    return dgettext("qorcontrol", text);
}

GtkWidget* speedWidget(GtkWidget* dialog, const char* axis, const char* rest) {
    return lookup_widget(dialog, (std::string(axis) + rest).c_str());
}

}  // namespace

void storeHomeRotorPositions(QorControlPrefs& prefs, const std::function<int(char letter)>& positionOf) {
    prefs.x_home_rotor_pos = positionOf('X');
    prefs.y_home_rotor_pos = positionOf('Y');
    prefs.z_home_rotor_pos = positionOf('Z');
    prefs.a_home_rotor_pos = positionOf('A');
    prefs.b_home_rotor_pos = positionOf('B');
    prefs.c_home_rotor_pos = positionOf('C');
    // U and V share one position: the gantry slave's of the master axis.
    if (prefs.gantry_master_axis == 'X') {
        prefs.uv_home_rotor_pos = positionOf('U');
    } else if (prefs.gantry_master_axis == 'Y') {
        prefs.uv_home_rotor_pos = positionOf('V');
    }
    prefs.w_home_rotor_pos = positionOf('W');
}

void on_turn_dist_spinbutton_changed(GtkSpinButton* spin, gpointer) {
    // The spin button that changed leads to its own dialog, which may not be the program's yet.
    GtkWidget* dialog = spin ? GTK_WIDGET(spin) : g_settings_dialog;
    if (!dialog) {
        return;
    }
    const std::shared_ptr<QorControlPrefs> prefs = currentPrefs();
    const double units = prefs ? prefs->length_units : 1.0;
    for (const char* axis : {"x", "y", "z"}) {
        GtkWidget* distance = speedWidget(dialog, axis, "_turn_dist_spinbutton");
        GtkWidget* rpm = speedWidget(dialog, axis, "_max_speed_rpm_spinbutton");
        GtkWidget* speed = speedWidget(dialog, axis, "_max_speed_entry");
        if (!distance || !rpm || !speed) {
            std::fputs("Cannot locate linear speed widgets !\n", g_log_file);
            std::exit(1);
        }
        // mm per motor turn x turns per minute / 1000: m/min.
        char text[64];
        std::snprintf(text, sizeof text, "%6.3lf",
                      gtk_spin_button_get_value(GTK_SPIN_BUTTON(distance)) * units *
                          gtk_spin_button_get_value(GTK_SPIN_BUTTON(rpm)) / 1000.0);
        gtk_entry_set_text(GTK_ENTRY(speed), text);
    }
}

void on_setup_home_rotor_pos_button_clicked(GtkButton*, gpointer) {
    const std::shared_ptr<QorControlPrefs> prefs = currentPrefs();
    if (!g_controller || g_controller->running || !prefs) {
        return;
    }
    if (prefs->driver_type != kQorBusUdp) {
        showMessage(rotorText("This function requires QorDrive+Brushless/AC motors"), false, true, false);
        return;
    }
    auto* feed = dynamic_cast<QorControlFeed*>(g_controller);
    showMessage(rotorText("Locating rotor positions - please wait!"), true, false, false);
    runPendingIterations(kRotorMessageIterations);
    const bool located = feed && feed->readHomeRotorPositions();
    if (g_settings_dialog) {
        gtk_toggle_button_set_active(
            GTK_TOGGLE_BUTTON(lookup_widget(g_settings_dialog, "fine_tune_home_checkbutton")), located);
    }
    if (g_controller->checkStop(true)) {
        controllerNotReady(false, true);
        return;
    }
    if (!located) {
        showMessage(
            rotorText("Error locating rotor positions!\nThis function requires Brushless/AC motors with "
                      "commutation sensors"),
            false, true, false);
        return;
    }
    editCurrentPrefs([feed](QorControlPrefs& edited) {
        storeHomeRotorPositions(edited, [feed](char letter) { return feed->getHomeRotorPosition(letter); });
    });
    hideMessage();
}
