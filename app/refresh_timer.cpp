#include "app/refresh_timer.h"

#include "app/coordinate_display.h"
#include "app/coordinate_display_widgets.h"
#include "app/dialog_entries.h"
#include "app/head_area_registration.h"
#include "app/job_displays.h"
#include "app/jog_display.h"
#include "app/pointer_modes.h"
#include "app/refresh_timer_commands.h"
#include "app/refresh_timer_formats.h"
#include "app/refresh_timer_state.h"
#include "app/refresh_timer_steps.h"
#include "app/start_options.h"
#include "app/status_button.h"
#include "app/widget_lookup.h"
#include "app/work_area_view.h"
#include "app/worker_threads.h"
#include "commands/drive_recovery_state.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "control/controller_use.h"
#include "control/plc_host.h"
#include "dialogs/dialog_registry.h"
#include "platform/program_log.h"
#include "remote/remote_motion.h"
#include "remote/remote_shared_area_client.h"
#include "remote/work_area_marks.h"

#include <sched.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kReconnectTicks = 256;

// Weak: a main window built anew is looked up again, and its first tick sees the drives afresh.
GtkWidget* g_refresh_status_button = nullptr;

KeptWidgets& refreshKeptWidgets() {
    static KeptWidgets widgets({"elapsed_time_entry", "instant_speed_entry", "tool_entry", "status_button",
                                "main_hruler", "main_vruler", "intensity_hscale", "intensity2_hscale",
                                "speed_hscale", "instant_intensity_entry"});
    return widgets;
}

// Drives that keep their positions over a reset may make homing needless: at the first tick, a
// referenced bus machine has its drive positions read and its home button hidden, and on a shared
// table the drives are enabled again and the head registered.
void refreshFirstDriveState(QorControl& controller, const QorControlPrefs& prefs) {
    if (prefs.qorbus_auto_reenable_drives && controller.mustHome && controller.drivesReferenced()) {
        g_poll_drive_positions = true;
        if (controller.hasDriveHomeOffsets() && g_main_window) {
            g_home_button = lookup_widget(g_main_window, "home_button");
            if (g_home_button) {
                gtk_widget_hide(g_home_button);
            }
        }
    }
    g_drives_keep_home_offsets = controller.hasDriveHomeOffsets();
    if (g_drives_keep_home_offsets && prefs.shared_wa_enabled) {
        g_timer_commands.reenableDrives();
        if (g_controller && !g_controller->mustHome) {
            registerHeadOnSharedArea(true, false);
        }
    }
}

void refreshCountTick() {
    ++g_refresh_ticks;
    if (g_roll_page_input == -2) {
        g_roll_page_input = rollPageInputFrom(std::getenv("QORCONTROL_ROLL_PAGE_INPUT"));
    }
}

// A PLC cycle every tick, fast (with the I/O images) on every third idle one; true when the PLC asked
// for jog mode, which an idle callback opens once this tick is over.
bool refreshPlcCycle(QorControl& controller) {
    const bool fast = !controller.running && g_refresh_ticks % 3 == 2;
    runPlcCycle(&controller, fast);
    sched_yield();
    if (g_plc_jog_request) {
        if (!windowShown(g_jog_dialog)) {
            g_idle_add(onJogRequestIdle, nullptr);
        }
        g_plc_jog_request = false;
        return true;
    }
    g_plc_jog_end_request = false;
    return false;
}

// A slave head that must home follows its master when the master homes.
bool refreshSlaveHoming(QorControl& controller, const QorControlPrefs& prefs) {
    RemoteSharedAreaClient* client = g_remote_shared_area_client;
    if (!prefs.shared_wa_slave || !client || !controller.mustHome || controller.running ||
        controller.homing) {
        return false;
    }
    if (!client->checkConnection(g_refresh_ticks % kReconnectTicks == 0) || !client->isHoming()) {
        return false;
    }
    std::fputs("Master->Slave moving Home\n", g_log_file);
    g_timer_commands.moveHome();
    return true;
}

// A worker's run ended since the last end the refresh handled (its requests were stored before the
// counter moved). The finished mark goes with it.
bool refreshSawRunEnd() {
    const unsigned runs = g_worker_runs.load(std::memory_order_acquire);
    if (runs == g_refresh_seen_runs) {
        return false;
    }
    g_refresh_seen_runs = runs;
    g_worker_finished = false;
    return true;
}

// Otherwise only a move rewrites the coordinates: a new main window shows them from its first tick,
// and a rebuilt controller (the settings' OK, a reload) at once, as it may stand elsewhere or count
// in other units.
void refreshCoordinatesOfNewController(bool newWindow) {
    static unsigned shownGeneration = 0;
    const unsigned generation = controllerGeneration();
    if (newWindow || generation != shownGeneration) {
        shownGeneration = generation;
        updateMainCoordinates();
    }
}

// The steps up to the branches; true when the tick ends early.
bool refreshLeadingSteps() {
    const bool newWindow = !refreshWidgetsKept();
    if (newWindow && g_controller) {
        refreshFirstDriveState(*g_controller, *currentPrefs());
    }
    refreshCountTick();
    if (refreshRepetition()) {
        return true;
    }
    if (g_autostart.exchange(false)) {
        g_timer_commands.start();
        return true;
    }
    QorControl* controller = g_controller;
    if (!controller) {
        return true;
    }
    refreshCoordinatesOfNewController(newWindow);
    if (g_work_area_redraw.exchange(false)) {
        queueWorkAreaRedraw();
    }
    if (currentPrefs()->plc_enabled && refreshPlcCycle(*controller)) {
        return true;
    }
    updateZOffsetEntry();
    if (g_refresh_ticks % 2 == 0) {
        updateJogCoordinates(false);
    }
    return refreshSlaveHoming(*controller, *currentPrefs());
}

void refreshSteps() {
    followCurrentJob();
    if (refreshLeadingSteps()) {
        return;
    }
    const bool runEnded = refreshSawRunEnd();
    if (runEnded && g_controller && refreshRunEnded(*g_controller)) {
        return;
    }
    QorControl* controller = g_controller;  // the commands at a run's end may have replaced it
    if (!controller) {
        return;
    }
    lookUpRefreshWidgets();
    // A remote command waiting on its thread, or a worker posted or holding the machine, has it: the
    // idle duties (start keys, hardware check, stop test, drives off) would run beside it on this thread.
    if (!runEnded && !machineWorkedBesideWindow(*controller) && !g_remote_motion &&
        g_remote_works_running == 0) {
        if (refreshIdle(*controller)) {
            return;
        }
    } else {
        refreshBusy(*controller);
    }
    refreshSliders(*controller);
    reloadChangedJobFile(*controller);
}

}  // namespace

void lookUpRefreshWidgets() {
    if (!g_main_window) {
        return;
    }
    if (!g_refresh_status_button && (g_refresh_status_button = refreshWidget(kStatusButton))) {
        g_object_add_weak_pointer(G_OBJECT(g_refresh_status_button),
                                  reinterpret_cast<gpointer*>(&g_refresh_status_button));
    }
}

GtkWidget* refreshWidget(RefreshWidget which) {
    if (!g_main_window) {
        return nullptr;
    }
    const std::vector<GtkWidget*>& widgets = refreshKeptWidgets().of(g_main_window);
    return size_t(which) < widgets.size() ? widgets[which] : nullptr;
}

bool refreshWidgetsKept() {
    return g_refresh_status_button != nullptr;
}

bool windowShown(GtkWidget* window) {
    return window && GTK_WIDGET_VISIBLE(window);
}

gboolean onRefreshTimer(gpointer) {
    refreshSteps();
    updateStatusButton();
    return TRUE;
}

gboolean onJogRequestIdle(gpointer) {
    QorControl* controller = g_controller;
    if (windowShown(g_jog_dialog) || windowShown(g_manual_controls_dialog) ||
        windowShown(g_settings_dialog) || !controller || controller->mustHome) {
        return FALSE;
    }
    if (controller->driver && controller->driver->isReady()) {
        g_timer_commands.openJog();
    }
    return FALSE;
}
