// The readiness check. The order of the steps matters: a controller without its device says only
// that, whatever else is wrong; a configuration failure hides behind a pending stop, which the stop
// step explains better; the shared-area server is asked only of a machine that is otherwise ready.
#include "app/controller_not_ready.h"

#include "app/message_window.h"
#include "app/worker_threads.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "control/controller_use.h"
#include "control/plc_host_state.h"
#include "jobs/job.h"
#include "jobs/shared_area_client.h"
#include "platform/program_log.h"

#include <libintl.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

std::atomic<bool> g_board_missing{false};
std::atomic<bool> g_poll_drive_positions{false};

namespace {

// What the operator is told, and whether the message window waits for OK.
struct NotReadyMessage {
    std::string text;
    bool waits;
};
using NotReadyStep = std::optional<NotReadyMessage>;

// Drives that report an emergency stop come back by themselves; the refresh timer watches for it.
constexpr const char* kEmergencyStopText = "Emergency Stop";

// The catalogue answers an empty text with its header, so only real texts are looked up.
std::string readinessTranslated(const std::string& text) {
    return text.empty() ? text : dgettext("qorcontrol", text.c_str());
}

// The translated format with its one "%s" filled in.
std::string readinessFormatted(const char* format, const std::string& argument) {
    const char* translated = dgettext("qorcontrol", format);
    const int length = std::snprintf(nullptr, 0, translated, argument.c_str());
    if (length <= 0) {
        return translated;
    }
    std::string text(size_t(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), translated, argument.c_str());
    text.resize(size_t(length));
    return text;
}

NotReadyMessage alwaysWaiting(const char* text) {
    return {dgettext("qorcontrol", text), true};
}

// The driver's fault text, copied before the fault may be cleared; empty without one.
std::string driveErrorText(QorControl& controller) {
    const char* text = controller.getErrorText();
    return text ? text : "";
}

// An emergency stop of the drives: the message may go by itself later, and the drive positions are
// read meanwhile. The fault is cleared so the drives can be enabled again.
void noteEmergencyStop(QorControl& controller, const std::string& error) {
    if (error.find(kEmergencyStopText) == std::string::npos) {
        return;
    }
    g_emergency_message_shown = true;
    g_poll_drive_positions = true;
    if (controller.driver) {
        controller.driver->clearError();
    }
}

NotReadyStep deviceAndConfiguration(QorControl& controller) {
    if (!controller.initialised) {
        return alwaysWaiting("Cannot lock controller device !\n");
    }
    if (!controller.hardwareOk && !controller.checkStop(true)) {
        return alwaysWaiting(
            "Controller initialization failure: please check all hardware and configuration !\n");
    }
    return std::nullopt;
}

NotReadyStep notReadyBoard(QorControl& controller, bool wait) {
    if (controller.checkHardware()) {
        return std::nullopt;
    }
    const bool stopped = controller.checkStop(true);
    const std::string error = driveErrorText(controller);
    if (stopped && !error.empty()) {
        noteEmergencyStop(controller, error);
        return NotReadyMessage{readinessFormatted("Drive error: %s", readinessTranslated(error)), wait};
    }
    g_board_missing = true;
    return alwaysWaiting("Error: Interface board not detected. Please check cablings !");
}

// An alarm row that generates an error names the stop; the alarm log keeps every one shown.
NotReadyStep notReadyAlarm(QorControl& controller, const QorControlPrefs& prefs, bool wait) {
    int alarm = controller.alarmIndex;
    if (alarm == -1) {
        alarm = controller.pollAlarms(false, false);
    }
    if (alarm < 0 || alarm >= QorControlPrefs::kAlarms || !prefs.alarm_generate_error[alarm]) {
        return std::nullopt;
    }
    const std::string text = readinessFormatted("Error: Alarm '%s' active !", prefs.alarm_caption[alarm]);
    std::fprintf(g_log_file, "ALARM-LOG - %s\n", text.c_str());
    return NotReadyMessage{text, wait};
}

// The PLC's own text is shown as the PLC wrote it.
std::string notReadyStopText(QorControl& controller, const QorControlPrefs& prefs, const std::string& error) {
    if (!error.empty()) {
        return readinessFormatted("Drive error: %s ", readinessTranslated(error));
    }
    if (!controller.stopRequested) {
        return dgettext("qorcontrol", "Error: Emergency active (alarm?) !");
    }
    const std::string plc = prefs.plc_enabled ? g_plc_message.load().text : "";
    return plc.empty() ? dgettext("qorcontrol", "Stop Button Activated !")
                       : readinessFormatted("PLC: %s", plc);
}

// A slave head stopped by its master while its job runs must not hold its GUI on an OK button.
bool stoppedSlaveWithRunningJob(QorControl& controller, const QorControlPrefs& prefs) {
    if (!prefs.shared_wa_slave || !g_shared_area_client || !controller.stopRequested) {
        return false;
    }
    const std::shared_ptr<Job> job = currentJob();
    return job && job->state != kJobReady;
}

NotReadyStep notReadyPendingStop(QorControl& controller, const QorControlPrefs& prefs, bool wait) {
    if (!controller.checkStop(!controller.running)) {
        return std::nullopt;
    }
    const std::string error = driveErrorText(controller);
    noteEmergencyStop(controller, error);
    if (NotReadyStep alarm = notReadyAlarm(controller, prefs, wait)) {
        return alarm;
    }
    return NotReadyMessage{notReadyStopText(controller, prefs, error),
                           wait && !stoppedSlaveWithRunningJob(controller, prefs)};
}

NotReadyStep sharedAreaServer(const QorControlPrefs& prefs) {
    if (prefs.shared_wa_enabled && (!g_shared_area_client || !g_shared_area_client->checkConnection(true))) {
        return alwaysWaiting("Communication ERROR with Shared-Workarea Server !");
    }
    return std::nullopt;
}

NotReadyStep controllerSteps(bool checkHardware, bool wait) {
    ControllerUse use;
    if (!use) {
        return alwaysWaiting("Error: Controller not found !");
    }
    QorControl& controller = *use.get();
    NotReadyStep step = deviceAndConfiguration(controller);
    if (!step && checkHardware) {
        step = notReadyBoard(controller, wait);
    }
    return step ? step : notReadyPendingStop(controller, *currentPrefs(), wait);
}

// A reset the driver asks for may swap the heads, the park script moving the machine: the hardware
// step makes it as a worker's work, under the work guard and the running mark, while the window takes
// its events.
bool driverAsksReset() {
    const ControllerUse use;
    return use && !use->running && use->driver && use->driver->resetPending();
}

// True when the check ends here: other work holds the machine (the operator was told) and the reset
// waits for a later check.
bool pendingResetRefused(bool wait) {
    if (!driverAsksReset()) {
        return false;
    }
    WorkerOptions options;
    options.raisePriority = false;
    return !runWorkerAndWait(
        options, [](QorControl& controller) { controller.checkHardwareAtWork(); }, wait);
}

}  // namespace

bool controllerNotReady(bool checkHardware, bool wait) {
    if (checkHardware && pendingResetRefused(wait)) {
        return true;
    }
    NotReadyStep step = controllerSteps(checkHardware, wait);
    if (!step) {
        step = sharedAreaServer(*currentPrefs());
    }
    if (!step) {
        return false;
    }
    showMessage(step->text.c_str(), false, step->waits, false);
    return true;
}
