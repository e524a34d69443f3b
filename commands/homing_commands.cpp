/*
 * Homes the machine or returns it to a kept position, both through moveHomeThread, whose argument
 * tells the two apart: null homes, the address of g_homing_resume_mark resumes. Homing first
 * passes readyToHome, where each check may end the command, then clears the run marks, hands over
 * to the worker and finishes once the wait ends. The home button and the helpers that home on
 * demand enter through on_move_home_activate, whose mark stops a second homing from starting
 * inside the first. The controller can change during these steps, so g_controller is read afresh.
 */
#include "commands/homing_commands.h"

#include "app/controller_not_ready.h"
#include "app/head_area_registration.h"
#include "app/job_run_worker.h"
#include "app/layout_mode.h"
#include "app/message_window.h"
#include "app/tool_sensor_check.h"
#include "commands/command_refusals.h"
#include "commands/drive_commands.h"
#include "commands/drive_recovery_state.h"
#include "commands/operator_prompts.h"
#include "commands/selection_commands.h"
#include "commands/worker_handoff.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "control/controller_factory.h"
#include "control/controller_use.h"
#include "control/plc_host.h"
#include "control/status_message.h"
#include "dialogs/dialog_layout.h"
#include "dialogs/dialog_registry.h"

#include <cstdlib>

namespace {

// The return to the kept position's worker argument.
char g_homing_resume_mark;

void clearControllerErrors(QorControl& controller) {
    if (controller.driver) {
        controller.driver->clearError();
    }
    clearPlcMessage();
}

// A machine whose drives keep their home offsets may only need them re-enabled: true when homing is
// still needed afterwards.
bool homingStillNeeded() {
    if (!g_drives_keep_home_offsets) {
        return true;
    }
    clearControllerErrors(*g_controller);
    // A stop that outlasts the clearing makes full homing necessary, and re-enabling is not tried.
    if (g_controller->checkStop(true)) {
        return true;
    }
    on_reneable_drives_activate(nullptr, nullptr);
    // A controller lost meanwhile counts as still needing homing, so that readyToHome goes on to
    // rebuild it.
    return !g_controller || g_controller->mustHome;
}

bool homingAgreed(bool unasked) {
    // Evaluated left to right: the question appears only when the caller did not waive it and the
    // environment variable is not set. The variable's value is not looked at.
    return unasked || std::getenv("QORCONTROL_AUTO_HOME") ||
           askQuestion(catalogueText(kTextDomain, "Controller must return to origin before proceeding.")) ==
               1;
}

// A controller whose device or driver chain could not be had is built anew from the preferences (as
// is none: a command run while the question was open may have taken it away).
void rebuildUninitialisedController() {
    if (!g_controller || !g_controller->initialised) {
        replaceController(createController(*currentPrefs()).release());
    }
}

void hideAdjustmentDialogs() {
    // Hiding leaves the widgets alive, so both pointers stay usable.
    for (GtkWidget* dialog : {g_manual_offset_dialog, g_radial_adjustment_dialog}) {
        if (dialog) {
            gtk_widget_hide(dialog);
        }
    }
}

// The ready-for-homing input, when one is configured, must read on at least once in two reads.
bool readyForHomeInputOn(QorControl& controller) {
    const int input = currentPrefs()->ready_for_home_input;
    // A negative number means no input is configured. It must be caught before the cast to
    // unsigned below, which would turn -1 into a huge input number.
    if (input < 0 || !controller.driver) {
        return true;
    }
    return controller.driver->readInput(unsigned(input), nullptr) ||
           controller.driver->readInput(unsigned(input), nullptr);
}

// Drops measuring requests, the shown pause and drive recovery left from earlier work, so they do
// not carry over into the new run. homeMachine calls it only after its checks have passed, so a
// refused homing leaves the marks alone.
void clearRunMarks() {
    g_measure_length_request = false;
    g_measure_radius_request = false;
    g_shown_pause_state = false;
    g_drive_recovery_pending = false;
    g_drive_recovery_tries = 0;
}

// finishHoming hides under the same layout test, so the two must change together.
void showHomingMessage(const char* text) {
    if (g_layout_mode > 0) {
        showMessage(catalogueText(kTextDomain, text), true, false, true);
    }
}

// The worker has handed the controller back: the message goes, and a referenced head on a shared
// table registers where it stands.
void finishHoming() {
    if (g_layout_mode > 0) {
        hideMessage();
    }
    // This is reached after a stopped or failed homing too, hence the test that the reference was
    // really found.
    if (currentPrefs()->shared_wa_enabled && g_controller && !g_controller->mustHome) {
        registerHeadOnSharedArea(true, false);
    }
}

// The running test comes before any step that touches the drives or replaces the controller.
// Errors are cleared before controllerNotReady looks, so that an old one does not refuse the very
// homing meant to recover from it.
bool readyToHome(bool fromMenu, bool unasked) {
    on_unselect_activate(nullptr, nullptr);
    g_status_message.set(nullptr);
    if (refusedWhileRunning()) {
        return false;
    }
    // The menu skips both the re-enabling shortcut and the question: an operator who chose homing
    // gets a full one.
    if (!fromMenu && (!homingStillNeeded() || !homingAgreed(unasked))) {
        return false;
    }
    if (!runDriveScript(currentPrefs()->reset_drives_script)) {
        return false;
    }
    rebuildUninitialisedController();
    clearControllerErrors(*g_controller);
    if (controllerNotReady(true, true)) {
        return false;
    }
    hideAdjustmentDialogs();
    if (!readyForHomeInputOn(*g_controller)) {
        showRefusal("Not ready for homming.");
        return false;
    }
    return true;
}

void homeMachine(bool fromMenu, bool unasked) {
    if (!readyToHome(fromMenu, unasked)) {
        return;
    }
    showHomingMessage("Moving Home: Please wait.");
    clearRunMarks();
    g_ready_message_shown = false;
    if (handOffToWorker(moveHomeThread, nullptr, kHomingWait) != HandoffEnd::NotPosted) {
        finishHoming();
    }
}

// The mark stays set until the wait for the worker is over, so a second activation during that
// time returns at once.
void returnToKeptPosition() {
    clearRunMarks();
    g_fast_homing_in_progress = true;
    showHomingMessage("Moving Home");
    if (handOffToWorker(moveHomeThread, &g_homing_resume_mark, kHomingWait) != HandoffEnd::NotPosted) {
        finishHoming();
    }
    g_fast_homing_in_progress = false;
}

}  // namespace

// A null action means a call from code, which may end without homing when re-enabling the drives
// suffices or the operator declines. Non-null data waives the question; its content is not read.
void on_move_home_activate(GtkAction* action, gpointer data) {
    if (!g_controller || g_homing_in_progress) {
        return;
    }
    g_homing_in_progress = true;
    homeMachine(action != nullptr, data != nullptr);
    g_homing_in_progress = false;
}

// Drives that are not ready count as well as a lost reference; a controller without a driver is
// judged by mustHome alone.
bool needsHoming(const QorControl& controller) {
    return controller.mustHome || (controller.driver && !controller.driver->isReady());
}

void homeIfNeeded() {
    if (g_controller && needsHoming(*g_controller)) {
        on_move_home_activate(nullptr, nullptr);
    }
}

// Unlike homeIfNeeded, this homes only for a lost reference, not for drives that are not ready.
// The answer comes from the state afterwards, so a declined homing gives false.
bool homedWhenLostAndReady() {
    if (g_controller && g_controller->mustHome) {
        on_move_home_activate(nullptr, nullptr);
    }
    return referencedAndReady();
}

bool referencedAndReady() {
    return !controllerNotReady(false, true) && g_controller && !g_controller->mustHome;
}

void on_home_button_clicked(GtkAction*, gpointer data) {
    // The null action makes the button take the path of a call from code, with its shortcut and
    // its question.
    on_move_home_activate(nullptr, data);
}

void on_fast_move_home_activate(GtkAction*, gpointer) {
    if (g_fast_homing_in_progress) {
        return;
    }
    if (!g_controller) {
        showRefusal("Controller is running !");
        return;
    }
    if (!refusedWhileRunning()) {
        returnToKeptPosition();
    }
}

void* moveHomeThread(void* argument) {
    // Only whether the pointer is null matters; it is never dereferenced.
    const bool resume = argument != nullptr;
    const std::shared_ptr<QorControlPrefs> prefs = currentPrefs();
    const bool secondHeadAxes = prefs->enable_x2_axis || prefs->enable_y2_axis;
    WorkerOptions options;
    options.resetJobTimer = true;
    const bool worked = runWorker(options, [&](QorControl& controller) {
        // A resume becomes a full homing when the second head is active and an X2 or Y2 axis is
        // enabled.
        if (!resume || (controller.isSecondHeadActive() && secondHeadAxes)) {
            controller.homeAll();
        } else {
            controller.resume();
        }
    });
    if (worked) {
        // The controller is taken anew because the reference given to the lambda is not kept past
        // runWorker. The sensor check runs only if there still is a controller and it has its
        // reference.
        ControllerUse use;
        if (use && !use->mustHome) {
            checkToolSensorInput();
        }
    }
    return nullptr;
}
