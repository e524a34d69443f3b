/*
 * Parks the head in two halves. On the GTK thread the menu command passes its gates in order
 * (controller idle, machine ready and homed, no dynamic park, way granted on a shared table), then
 * posts a worker and waits for it. The worker drives the points of parkRoute one by one until the
 * last or until a stop.
 */
#include "commands/parking.h"

#include "app/controller_not_ready.h"
#include "app/head_area_registration.h"
#include "app/layout_mode.h"
#include "app/message_window.h"
#include "app/worker_threads.h"
#include "commands/command_refusals.h"
#include "commands/homing_commands.h"
#include "commands/parking_route.h"
#include "commands/worker_handoff.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "dialogs/dialog_layout.h"
#include "remote/remote_shared_area_client.h"

#include <memory>

namespace {

// The homing's wait: a closed please-wait stops the motion.
constexpr HandoffWait kParkWait{false,
                                HandoffCondition::ControllerBack,
                                100,
                                true,
                                0,
                                MessageClose::EmergencyStop,
                                "Error: Cannot start park thread."};

// Not null at any time, as installParkPoster replaces null with postWindowWorker, so parkAndWait
// passes it on unchecked.
JobRunPoster g_park_poster = postWindowWorker;

// A referenced, ready machine, homing it first when it must; false when it is not.
bool readyToPark() {
    if (controllerNotReady(true, true)) {
        return false;
    }
    // Homing can fail or be stopped, so the answer comes from a new look at the machine
    // afterwards.
    homeIfNeeded();
    return referencedAndReady();
}

// On a shared table the master must grant the way from the head to park_pos; false after telling
// the operator why not.
bool parkAreaGranted(QorControl& controller, const QorControlPrefs& prefs) {
    if (!prefs.shared_wa_enabled) {
        return true;
    }
    if (!parkWayGranted(controller, prefs.park_pos)) {
        showRefusal("Cannot obtain requested area from shared server");
        return false;
    }
    if (g_remote_shared_area_client && !g_remote_shared_area_client->getNRegisteredSharedWorkingAreas()) {
        showRefusal("Cannot start until all shared workareas are defined");
        return false;
    }
    return true;
}

void parkAndWait() {
    WorkerTicket ticket;
    if (!postHandoffWorker(parkThread, nullptr, kParkWait, ticket, g_park_poster)) {
        return;
    }
    // Read once, so the message is hidden exactly when it was shown, even if the layout mode
    // changes during the wait.
    const bool shown = g_layout_mode > 0;
    if (shown) {
        showMessage(catalogueText(kTextDomain, "Parking: Please wait."), true, false, true);
    }
    waitForHandoff(ticket, kParkWait);
    if (shown) {
        hideMessage();
    }
}

void parkHead(QorControl& controller, const QorControlPrefs& prefs) {
    if (controller.currentTool > 0) {
        controller.selectTool(0, true);
    }
    // A stop here leaves before the swap and the route, with the vacuum as it is. A stop in the
    // loop below only ends the route, and the vacuum still goes off.
    if (controller.checkStop(false)) {
        return;
    }
    if (controller.isSecondHeadActive() && (prefs.enable_x2_axis || prefs.enable_y2_axis)) {
        controller.swapHeads();
    }
    // Read after the swap, because the route must start from where the head now active stands.
    PathPoint position;
    controller.getPosition(position);
    // With homing_seq "ZXY", a lowered head and the rotary axes already at their target, the route
    // has five moves: the lift, X, Y, X and Y together, and the target itself.
    for (const ParkMove& move : parkRoute(position, parkTarget(prefs), prefs.home_pos.z, prefs.homing_seq)) {
        if (move.stopChecked && controller.checkStop(false)) {
            break;
        }
        controller.moveToPoint(move.point, prefs.manual_speed);
    }
    controller.vacuumOff();
}

}  // namespace

void installParkPoster(JobRunPoster poster) {
    g_park_poster = poster ? poster : postWindowWorker;
}

void* parkThread(void*) {
    // Holding the pointer keeps this record alive until the move ends, even if a reload replaces
    // the current preferences meanwhile.
    const std::shared_ptr<QorControlPrefs> prefs = currentPrefs();
    runWorker(WorkerOptions{}, [&](QorControl& controller) { parkHead(controller, *prefs); });
    return nullptr;
}

void on_goto_park_position_activate(GtkAction*, gpointer) {
    if (!g_controller || refusedWhileRunning() || !readyToPark()) {
        return;
    }
    const std::shared_ptr<QorControlPrefs> prefs = currentPrefs();
    if (prefs->dynamic_park) {
        showRefusal("Operation disabled in dynamic park mode !");
        return;
    }
    if (parkAreaGranted(*g_controller, *prefs)) {
        parkAndWait();
    }
    registerHeadOnSharedArea(true, false);
}
