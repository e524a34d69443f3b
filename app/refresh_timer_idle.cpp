// The refresh while the machine stands idle: a slave head asks its master for work, the start and
// roll-page keys, the periodic hardware check or the drive positions, the emergency message that may
// go by itself, and the drives' switch-off after a long idle time.
#include "app/controller_not_ready.h"
#include "app/coordinate_display.h"
#include "app/head_area_registration.h"
#include "app/message_window.h"
#include "app/pointer_modes.h"
#include "app/refresh_timer_commands.h"
#include "app/refresh_timer_state.h"
#include "app/refresh_timer_steps.h"
#include "app/work_area_frame_state.h"
#include "commands/drive_recovery_state.h"
#include "commands/job_execution_state.h"
#include "commands/multi_head.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "dialogs/dialog_registry.h"
#include "jobs/job.h"
#include "program/flow_control.h"
#include "remote/remote_shared_area_client.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr int kIdleReconnectTicks = 256;
constexpr int kHardwareCheckTicks = 10;
constexpr int kDriveReenableTicks = 20;
constexpr int kDriveReenableTick = 5;
constexpr double kKeyWaitMs = 5;
constexpr int kQorBusUdpDriverType = 4;

// A slave head takes its share of the master's job while the master runs one, and otherwise keeps
// the area where it stands claimed. True when the master's job was started. While the estimate runs
// the current job, the head only keeps its area: a take-over would discard that job and start work
// under the estimate's notice.
bool idleSlaveHead(QorControl& controller, const QorControlPrefs& prefs, RemoteSharedAreaClient& client) {
    if (g_master_job_in_progress) {  // a take-over runs nested loops: it is not entered twice
        return false;
    }
    point3d start{0, 0, 0}, end{0, 0, 0};
    if (!client.checkConnection(g_refresh_ticks % kIdleReconnectTicks == 1) ||
        !client.requestJobShare(prefs.shared_wa_percent_work, start, end)) {
        return false;
    }
    int job = -1;
    if (!g_simulation_in_progress && client.isExecutingJob(job)) {
        g_timer_commands.runMasterJob(job, start, end);
        return true;
    }
    PathPoint position;
    controller.getPosition(position);
    client.requestArea(controller.currentTool, point3d{position.x, position.y, position.z}, start, end);
    return false;
}

bool idleStartKeyAllowed(QorControl& controller, const QorControlPrefs& prefs) {
    if (g_board_missing || prefs.autostart_input < 0 || controller.running || g_autostart_blocked ||
        windowShown(g_jog_dialog) || windowShown(g_manual_controls_dialog)) {
        return false;
    }
    const std::shared_ptr<Job> job = currentJob();
    return job && job->state > kJobEmpty && (prefs.autostart_repeat_programs || job->state != kJobDone);
}

// The machine's start key starts the job (or continues the top dialog's); the roll-page key feeds
// the roll. True when a start was made. While the estimate runs the job, its notice is the operator's
// only word: no key is polled, so none starts work or shows a refusal over it.
bool idleKeys(QorControl& controller, const QorControlPrefs& prefs) {
    if (g_simulation_in_progress) {
        return false;
    }
    if (idleStartKeyAllowed(controller, prefs) &&
        controller.waitDigitalInput(prefs.autostart_input, prefs.autostart_input_status, kKeyWaitMs)) {
        windowShown(g_top_dialog) ? g_timer_commands.continueTopDialog() : g_timer_commands.startCurrentJob();
        return true;
    }
    if (g_roll_page_input >= 0 && !controller.running &&
        controller.waitDigitalInput(g_roll_page_input, true, kKeyWaitMs)) {
        g_timer_commands.feedRollPage();
    }
    return false;
}

// Drives that came back after a reset are enabled again once no stop stands.
void idleReenableDrives(QorControl& controller, const QorControlPrefs& prefs) {
    if (controller.driver) {
        controller.driver->clearError();
    }
    if (controller.checkStop(true)) {
        return;
    }
    g_timer_commands.reenableDrives();
    if (prefs.shared_wa_enabled && controllerNotReady(false, false)) {
        registerHeadOnSharedArea(true, false);
    }
}

// The drives' positions, read while they cannot be moved, keep the display current; ten failed
// reads in a row stop the reading until homing or re-enabling starts it again.
void idleReadDrivePositions(QorControl& controller, const QorControlPrefs& prefs) {
    if (!controller.readDrivePositions()) {
        ++g_drive_recovery_tries;
        return;
    }
    g_drive_recovery_tries = 0;
    PathPoint position;
    controller.getPosition(position);
    if (!samePosition6D(position, g_head_position)) {
        updateMainCoordinates();
        queueWorkAreaRedraw();
    }
    // The re-enable is work with a notice of its own: never beside the estimate's.
    if (prefs.qorbus_auto_reenable_drives && !g_simulation_in_progress &&
        g_refresh_ticks % kDriveReenableTicks == kDriveReenableTick) {
        idleReenableDrives(controller, prefs);
    }
}

void idleHardware(QorControl& controller, const QorControlPrefs& prefs) {
    if (!controller.mustHome && g_refresh_ticks % kHardwareCheckTicks == 0) {
        controllerNotReady(true, false);
    } else if (prefs.driver_type == kQorBusUdpDriverType && g_poll_drive_positions &&
               g_drive_recovery_tries < kDriveRecoveryTries) {
        idleReadDrivePositions(controller, prefs);
    }
}

// An emergency stop's message goes by itself once the stop is gone, where the shell asks for it.
void idleHideEmergencyMessage(QorControl& controller) {
    if (!g_emergency_message_shown || controller.running || !std::getenv("QORCONTROL_AUTO_HIDE_MSG")) {
        return;
    }
    const char* error = controller.getErrorText();
    if ((!error || std::strstr(error, "Emergency Stop")) && controller.driver) {
        controller.driver->clearError();
    }
    if (!controller.checkStop(true)) {
        hideMessage();
    }
}

void idleSwitchDrivesOff(QorControl& controller, const QorControlPrefs& prefs) {
    if (prefs.auto_disable_timeout <= 0 || controller.running) {
        return;
    }
    g_idle_ms += kRefreshPeriodMs;
    if (g_idle_ms > prefs.auto_disable_timeout) {
        controller.enableDrives(false);
        g_idle_ms = 0;
    }
}

}  // namespace

bool refreshIdle(QorControl& controller) {
    const std::shared_ptr<QorControlPrefs> prefs = currentPrefs();
    RemoteSharedAreaClient* client = g_remote_shared_area_client;
    if (prefs->shared_wa_enabled && prefs->shared_wa_slave && client) {
        if (idleSlaveHead(controller, *prefs, *client)) {
            return true;
        }
    } else if (idleKeys(controller, *prefs)) {
        return true;
    }
    idleHardware(controller, *prefs);
    idleHideEmergencyMessage(controller);
    idleSwitchDrivesOff(controller, *prefs);
    return false;
}
