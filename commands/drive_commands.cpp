#include "commands/drive_commands.h"

#include "app/controller_not_ready.h"
#include "app/coordinate_display.h"
#include "app/gtk_iterations.h"
#include "app/message_window.h"
#include "app/pointer_modes.h"
#include "app/status_text.h"
#include "commands/command_refusals.h"
#include "commands/drive_recovery_state.h"
#include "commands/shell_runner.h"
#include "commands/worker_handoff.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "dialogs/dialog_layout.h"
#include "platform/program_log.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kQorBusUdpDriver = 4;
constexpr int kRealignIterations = 20;

// Only the GTK thread replaces g_controller, so these read it without a guard.
bool noIdleController() {
    if (!g_controller) {
        showRefusal("Controller is running !");
        return true;
    }
    return refusedWhileRunning();
}

bool isErrorAlarm(int alarm) {
    return alarm >= 0 && alarm < QorControl::kAlarms && currentPrefs()->alarm_generate_error[alarm];
}

// Forgets the held alarm and polls the table once: true when an alarm that stops the machine is
// still active.
bool errorAlarmStillActive(QorControl& controller) {
    controller.alarmIndex = -1;
    controller.clearAlarmTimers();
    return isErrorAlarm(controller.pollAlarms(false, false));
}

// False when an error alarm keeps the drives off.
bool alarmsAllowReenable(QorControl& controller) {
    if (controller.alarmIndex >= 0 && errorAlarmStillActive(controller)) {
        showMessage("Cannot re-enable drives with alarms active - please clear all alarm conditions.", false,
                    true, false);
    }
    if (controller.alarmIndex >= 0 && errorAlarmStillActive(controller)) {
        showMessage("Warning: Cannot re-enable drives with alarms active !", false, true, false);
        return !isErrorAlarm(controller.pollAlarms(false, false));
    }
    return true;
}

// The re-enable's wait: its notice closed stops the machine; the window goes on at the worker's end,
// when its answer is in.
constexpr HandoffWait kReenableWait{
    true, HandoffCondition::WorkerEnd, 100, true, 0, MessageClose::EmergencyStop, kThreadFailureText};

// The bus drives move (the gantry realigns) on this worker: marked running meanwhile, so the command
// server does not start a move on them, and a stop asked from the window's hand-off on ends the
// re-enable. Bringing the drives back is no run of the machine: the running output stays as it is.
// argument: the window's answer, which it reads once the worker has ended.
void* reenableThread(void* argument) {
    bool& enabled = *static_cast<bool*>(argument);
    WorkerOptions options;
    options.drainQueue = false;  // the realignment drains what it pushed
    options.runningOutput = false;
    runWorker(options, [&enabled](QorControl& controller) { enabled = controller.reenableDrives(); });
    return nullptr;
}

void reenableBusDrives() {
    if (!runDriveScript(currentPrefs()->rearm_drives_script)) {
        return;
    }
    showMessage(catalogueText(kTextDomain, "Enabling drives and gantry realign - Please Wait"), true, false,
                false);
    runPendingIterations(kRealignIterations);
    bool enabled = false;
    if (handOffToWorker(reenableThread, &enabled, kReenableWait) == HandoffEnd::NotPosted) {
        return;
    }
    if (enabled) {
        hideMessage();
        g_drive_recovery_pending = false;
    } else {
        showRefusal("Error enabling drives");
        if (g_drives_keep_home_offsets && g_home_button) {
            gtk_widget_show(g_home_button);
        }
    }
    g_drive_recovery_tries = 0;
    controllerNotReady(true, true);
    updateMainCoordinates();
    queueWorkAreaRedraw();
}

}  // namespace

bool runDriveScript(const char* script) {
    if (std::strlen(script) <= 2) {
        return true;
    }
    const int status = runShellCommand(script);
    if (status != 0) {
        std::fprintf(g_log_file, "'%s' returned error status %d\n", script, status);
        return false;
    }
    return true;
}

void on_reneable_drives_activate(GtkAction*, gpointer) {
    if (noIdleController() || !alarmsAllowReenable(*g_controller) || controllerNotReady(true, true)) {
        return;
    }
    QorControl& controller = *g_controller;
    if (controller.driver && !controller.driver->resetPending() &&
        currentPrefs()->driver_type == kQorBusUdpDriver) {
        reenableBusDrives();
    } else {
        showRefusal("Operation supported only supported by QorDrive V3 !");
    }
}

void on_disable_drives_activate(GtkAction*, gpointer) {
    if (refusedWhileRunning()) {
        return;
    }
    if (g_controller) {
        g_controller->enableDrives(false);
    }
    g_drive_recovery_pending = true;
    g_drive_recovery_tries = 0;
    setStatusText(catalogueText(kTextDomain, "Offline mode: Drives disabled."));
}
