#include "commands/jog_mode.h"

#include "app/controller_not_ready.h"
#include "app/head_area_registration.h"
#include "app/jog_display.h"
#include "app/message_window.h"
#include "app/status_text.h"
#include "app/thread_hooks.h"
#include "app/widget_lookup.h"
#include "app/window_placement.h"
#include "app/work_area_view.h"
#include "commands/command_refusals.h"
#include "commands/homing_commands.h"
#include "commands/job_execution.h"
#include "commands/tcp_jog.h"
#include "commands/teach_in.h"
#include "commands/worker_handoff.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "control/plc_host.h"
#include "dialogs/dialog_layout.h"
#include "dialogs/dialog_registry.h"
#include "dialogs/jog_dialog.h"

#include <chrono>
#include <climits>
#include <cstdlib>
#include <functional>
#include <optional>
#include <thread>

namespace {

constexpr int kJogIdleSleepMs = 10;
// The jog worker's post: the finished mark stays as it is (the waits go by the run counter).
constexpr HandoffWait kJogWait{false,
                               HandoffCondition::ControllerBack,
                               kJogIdleSleepMs,
                               true,
                               0,
                               MessageClose::Ignored,
                               kThreadFailureText};

// The worker of the jog mode entered last; none when its post failed.
std::optional<WorkerTicket> g_jog_worker_ticket;

void jogSleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Homing is offered first to a machine that lost its position; false when it still must home.
bool referencedForJog() {
    if (!g_controller) {
        return false;
    }
    if (g_controller->mustHome || !g_controller->driver->isReady()) {
        const bool slowJog = g_controller->slowJog;
        on_home_button_clicked(nullptr, nullptr);
        // Homing builds a controller anew that could not take its device: it jogs as asked too.
        if (g_controller) {
            g_controller->slowJog = slowJog;
        }
    }
    return g_controller && !g_controller->mustHome;
}

bool jogModeRefused() {
    if (refusedWhileRunning()) {
        return true;
    }
    if (currentPrefs()->shared_wa_enabled && !g_controller->slowJog) {
        showRefusal("Operation disabled with shared-workarea/multi-heads !");
        return true;
    }
    return controllerNotReady(true, true) || !referencedForJog();
}

// The head tool's changes at jog mode's start and end (with the leaving's outputs) run as the window's
// one work, since a head tool moves as it goes; the machine-running output stays as it was.
bool runHeadToolWork(const std::function<void(QorControl& controller)>& work) {
    WorkerOptions options;
    options.runningOutput = false;
    return runWorkerAndWait(options, work);
}

// QORCONTROL_JOG_TOOL names the head tool to jog with; text that is no number names tool 0. False
// when the machine was another's and the operator was told.
bool selectJogToolFromEnvironment() {
    const char* text = std::getenv("QORCONTROL_JOG_TOOL");
    if (!text) {
        return true;
    }
    const long number = std::strtol(text, nullptr, 10);
    const int tool = number < INT_MIN || number > INT_MAX ? 0 : int(number);
    return runHeadToolWork([tool](QorControl& controller) { controller.selectTool(tool, true); });
}

void setWidgetShown(const char* name, bool shown) {
    if (GtkWidget* widget = lookup_widget(g_jog_dialog, name)) {
        gtk_widget_set_visible(widget, shown);
    }
}

void showJogDialog(bool fillOrigins, bool slowJog) {
    if (!g_jog_dialog) {
        g_jog_dialog = create_jog_dialog();
    }
    if (currentPrefs()->enable_auto_g54z) {
        setWidgetShown("z_auto_button", true);
    }
    if (GtkWidget* units = lookup_widget(g_jog_dialog, "units")) {
        gtk_label_set_text(GTK_LABEL(units), currentPrefs()->lengthUnitName());
    }
    const bool wasVisible = GTK_WIDGET_VISIBLE(g_jog_dialog);
    gtk_widget_show(g_jog_dialog);
    updateJogCoordinates(fillOrigins);
    if (!wasVisible) {
        presentNearWindow(g_jog_dialog, g_main_window);
    }
    setWidgetShown("tcp_adv_button", false);
    setWidgetShown("tcp_ret_button", false);
    resetTcpJogOnEntry();
    if (slowJog) {
        setWidgetShown("tcp_togglebutton", false);
    }
}

// The jog worker let the controller go (its last hand-over reads the fields that leaving jog mode
// writes), and no other work runs.
bool jogWorkerBack(const WorkerTicket& ticket) {
    return workerEnded(ticket) && !(g_controller && g_controller->running);
}

// PLC code 200: every axis stops and the dialog goes, which ends jog mode.
void serveJogEndRequest() {
    if (!g_plc_jog_end_request) {
        return;
    }
    sendJogCommand(kClearedJogVector);
    gtk_widget_hide(g_jog_dialog);
    g_plc_jog_end_request = false;
}

// The GUI's side of jog mode: a hidden dialog ends the jog loop.
void runJogLoop(const WorkerTicket& ticket) {
    jogLoopStartHook();
    while (!jogWorkerBack(ticket)) {
        if (!isJogDialogVisible() && g_controller) {
            g_controller->manualStopRequested = true;
        }
        serveJogEndRequest();
        runWaitPass();
        if (!gtk_events_pending()) {
            jogSleepMs(kJogIdleSleepMs);
        }
    }
    jogLoopEndHook();
}

// Jog mode always ends with no head tool, the jog output and the vacuum off.
void leaveJogMode() {
    if (g_controller && g_controller->running) {
        on_emergency_stop_activate(nullptr, nullptr);
    }
    setStatusText(nullptr);
    gtk_widget_hide(g_jog_dialog);
    if (!g_controller) {
        return;
    }
    runHeadToolWork([](QorControl& controller) {
        controller.selectTool(0, true);
        writeJogOutput(controller, false);
        controller.vacuumOff();
    });
    if (controllerNotReady(false, true) && g_manual_controls_dialog) {
        gtk_widget_hide(g_manual_controls_dialog);
    }
}

void jogUntilDialogHidden() {
    WorkerTicket ticket;
    g_jog_worker_ticket.reset();
    if (!postHandoffWorker(jogThread, nullptr, kJogWait, ticket)) {
        return;
    }
    g_jog_worker_ticket = ticket;
    runJogLoop(ticket);
    leaveJogMode();
}

}  // namespace

void hideLiveAdjustmentDialogs() {
    for (GtkWidget* dialog : {g_manual_offset_dialog, g_radial_adjustment_dialog}) {
        if (dialog) {
            gtk_widget_hide(dialog);
        }
    }
}

// Jog motion and the live Z and radial adjustments of a job do not mix: those are forgotten.
void cancelLiveAdjustments(QorControl& controller) {
    controller.correctionTarget = restingPathPoint();
    controller.correctionApplied = restingPathPoint();
    controller.correctionPending = false;
    controller.radialAdjustment = 0;
}

void on_jog_button_clicked(GtkAction*, gpointer reopen) {
    if (!g_controller || jogModeRefused()) {
        return;
    }
    hideLiveAdjustmentDialogs();
    cancelLiveAdjustments(*g_controller);
    if (!selectJogToolFromEnvironment() || !g_controller) {
        return;
    }
    showJogDialog(reopen == nullptr, g_controller->slowJog);
    clearTaughtPoints();
    g_jog_vector = g_jog_vector_sent = kClearedJogVector;
    setStatusText(catalogueText(kTextDomain, "Manual Jog"));
    jogUntilDialogHidden();
    registerHeadOnSharedArea(true, false);
}

void on_manual_jog_activate(GtkAction*, gpointer) {
    on_jog_button_clicked(nullptr, nullptr);
}

void* jogThread(void*) {
    WorkerOptions options;
    // The jog loop drains the motion queue itself before it returns.
    options.drainQueue = false;
    runWorker(options, [](QorControl& controller) {
        writeJogOutput(controller, true);
        controller.jog();
    });
    return nullptr;
}

void writeJogOutput(QorControl& controller, bool on) {
    const int output = currentPrefs()->jog_output;
    if (output >= 0) {
        controller.driver->writeOutput(unsigned(output), on);
    }
}

void endJogWorker() {
    if (!g_jog_worker_ticket) {
        return;
    }
    while (!workerEnded(*g_jog_worker_ticket)) {
        if (g_controller) {
            g_controller->manualStopRequested = true;
        }
        jogSleepMs(1);
    }
}
