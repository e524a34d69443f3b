/*
 * Takes the two table commands from the menu to the machine. Each command passes the shared
 * guards, prompts for its values, converts them into a request, homes if needed and posts a
 * worker, then waits for it. The worker copies the request, fixes the table's frame from the
 * preferences and sends the pattern's moves to the controller one by one. The request lives on the
 * command's stack, which is why the command must not return before the wait is over.
 */
#include "commands/table_maint.h"

#include "app/controller_not_ready.h"
#include "app/message_window.h"
#include "app/status_text.h"
#include "commands/command_refusals.h"
#include "commands/homing_commands.h"
#include "commands/operator_prompts.h"
#include "commands/table_maint_patterns.h"
#include "commands/worker_handoff.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "dialogs/dialog_layout.h"
#include "geometry/path_point.h"

#include <initializer_list>
#include <memory>

namespace {

// The two waits differ only in the text for a worker that cannot start.
constexpr HandoffWait kDrillTableWait{false,
                                      HandoffCondition::ControllerBack,
                                      100,
                                      true,
                                      0,
                                      MessageClose::EmergencyStop,
                                      "Error: Cannot start drill thread."};
constexpr HandoffWait kEqualizeTableWait{false,
                                         HandoffCondition::ControllerBack,
                                         100,
                                         true,
                                         0,
                                         MessageClose::EmergencyStop,
                                         "Error: Cannot start equalize thread."};

// The guards both commands share, in their order; true after telling the operator.
bool tableMaintRefused() {
    if (refusedWhileRunning()) {
        return true;
    }
    const std::shared_ptr<QorControlPrefs> prefs = currentPrefs();
    if (prefs->shared_wa_enabled) {
        showRefusal("Operation disabled with shared-workarea/multi-heads !");
        return true;
    }
    if (!prefs->enable_mode_3d) {
        showRefusal("Error: Z Axis / 3D Mode isn't enabled !\n");
        return true;
    }
    // The clearance must be above 0 because it separates the safe Z from the table surface. At 0
    // both would be the same height, and the rapid moves from hole to hole would run along the
    // surface.
    if (!prefs->auto_z_control || prefs->auto_z_clearance <= 0) {
        showRefusal("Error: Auto Z control + Clearance isn't enabled !\n");
        return true;
    }
    return false;
}

// value points at the command's own variable, which holds the default until it is answered.
struct TablePrompt {
    const char* label;
    double* value;
};

// Each prompt in turn; false at the first cancel.
bool askTablePrompts(std::initializer_list<TablePrompt> prompts) {
    for (const TablePrompt& prompt : prompts) {
        if (!askDouble(catalogueText(kTextDomain, prompt.label), prompt.value)) {
            return false;
        }
    }
    return true;
}

// Posting comes before the message, so a worker that was not posted leaves no message to take
// down. The function returns only after the wait, which keeps the caller's request alive for the
// worker.
void runTableWorker(ThreadEntry worker, void* request, const HandoffWait& wait, const char* pleaseWait) {
    WorkerTicket ticket;
    if (!postHandoffWorker(worker, request, wait, ticket)) {
        return;
    }
    showMessage(catalogueText(kTextDomain, pleaseWait), true, false, false);
    waitForHandoff(ticket, wait);
    setStatusText(nullptr);
    hideMessage();
}

// Every move followed by a full stop check; a stop ends the pattern at once.
void walkTablePattern(QorControl& controller, TablePattern& pattern) {
    TableMove move;
    while (pattern.next(move)) {
        controller.moveTo(move.point, move.speed);
        // A stop also skips the pattern's closing moves: the tool stays where it is, neither
        // lifted nor sent home.
        if (controller.checkStop(true)) {
            return;
        }
    }
}

}  // namespace

void on_drill_cutting_table_activate(GtkAction*, gpointer) {
    if (!g_controller || tableMaintRefused()) {
        return;
    }
    // Lengths are in display units and the speed in metres per minute, so the default 0.25 becomes
    // about 4.17 mm/s in the request.
    double spacing = 50, depth = 50, margin = 20, speed = 0.25, passes = 1;
    if (!askTablePrompts({{"Drill Spacing ?", &spacing},
                          {"Drill Depth ?", &depth},
                          {"Drill Margin ?", &margin},
                          {"Speed (m/min) ?", &speed},
                          {"N Passes ?", &passes}})) {
        return;
    }
    DrillRequest request;
    if (!drillRequestFrom(spacing, depth, margin, speed, passes, currentPrefs()->length_units, request)) {
        showRefusal("Invalid grid parameters !\n");
        return;
    }
    // Homing comes after the checks, so refused or cancelled values never move the machine.
    if (homedWhenLostAndReady()) {
        runTableWorker(drillTableThread, &request, kDrillTableWait,
                       "Drilling suction holes: Please wait !\n");
    }
}

void on_equalize_cutting_table_activate(GtkAction*, gpointer) {
    if (!g_controller || tableMaintRefused()) {
        return;
    }
    // The sign of the depth picks the mode and its size the cut: 20 and -20 both cut 20 deep, the
    // first line by line, the second continuously.
    double spacing = 40, depth = 20, speed = 0.1;
    if (!askTablePrompts({{"Equalize Drill Spacing ?", &spacing},
                          {"Equalize Depth (negative value for continuous mode) ?", &depth},
                          {"Equalize Speed (m/min) ?", &speed}})) {
        return;
    }
    EqualizeRequest request;
    if (!equalizeRequestFrom(spacing, depth, speed, currentPrefs()->length_units, request)) {
        showRefusal("Invalid parameters !\n");
        return;
    }
    if (homedWhenLostAndReady()) {
        runTableWorker(equalizeTableThread, &request, kEqualizeTableWait,
                       "Equalizing table: Please wait !\n");
    }
}

void* drillTableThread(void* argument) {
    const DrillRequest request = *static_cast<const DrillRequest*>(argument);
    // Read once before the walk, so a later change of the preferences cannot shift the pattern
    // halfway through.
    const TableFrame frame = tableFrame(*currentPrefs());
    runWorker(WorkerOptions{}, [&](QorControl& controller) {
        DrillPattern pattern(request, frame);
        walkTablePattern(controller, pattern);
    });
    return nullptr;
}

void* equalizeTableThread(void* argument) {
    const EqualizeRequest request = *static_cast<const EqualizeRequest*>(argument);
    const TableFrame frame = tableFrame(*currentPrefs());
    runWorker(WorkerOptions{}, [&](QorControl& controller) {
        PathPoint here;
        // Read inside the worker, once it has the controller: the pattern needs a real X and Y for
        // its lift even if it cuts no line.
        controller.getPosition(here);
        EqualizePattern pattern(request, frame, xyz(here));
        walkTablePattern(controller, pattern);
    });
    return nullptr;
}
