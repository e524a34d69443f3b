#include "commands/manual_move.h"

#include "app/controller_not_ready.h"
#include "app/head_area_registration.h"
#include "app/layout_mode.h"
#include "app/manual_controls_display.h"
#include "app/manual_controls_display_table.h"
#include "app/message_window.h"
#include "app/ui_value_gtk.h"
#include "app/widget_lookup.h"
#include "app/window_placement.h"
#include "app/work_area_view.h"
#include "app/worker_move_to.h"
#include "app/worker_threads.h"
#include "commands/command_refusals.h"
#include "commands/homing_commands.h"
#include "commands/jog_mode.h"
#include "commands/live_offset.h"
#include "commands/selection_commands.h"
#include "config/qorcontrol_prefs.h"
#include "config/tool_numbers.h"
#include "control/controller.h"
#include "dialogs/dialog_registry.h"
#include "dialogs/manual_controls_dialog.h"
#include "geometry/path_point.h"
#include "jobs/shared_area_client.h"
#include "remote/remote_shared_area_client.h"

#include <algorithm>
#include <cstdlib>

namespace {

enum ManualToolState { kManualToolOff = 0, kManualToolOn = 1, kManualToolPulse = 2 };

// What the operator typed: the target (mm, radians, F in mm/s) and the tool, head and tool state.
struct ManualOrder {
    PathPoint target = restingPathPoint();
    ManualControlsValues values;
};

// What Execute's worker leaves the window to show once it has the machine back.
struct ExecuteOutcome {
    const char* refusal = nullptr;   // a check failed after the head was set: nothing else moved
    bool sharedAreaRefused = false;  // ... the master's: the head then asks for where it stands
    bool speedLowered = false;       // the speed field shows order.values.speed
};

point3d plusOffset(const PathPoint& p, const point3d& offset) {
    return point3d{p.x + offset.x, p.y + offset.y, p.z + offset.z};
}

bool manualOpenRefused(QorControl& controller, const QorControlPrefs& prefs) {
    if (controller.running) {
        if (!prefs.spline_interpolator && prefs.enable_mode_3d) {
            on_manual_z_adjustment_activate(nullptr, nullptr);
        } else {
            showRefusal("Controller is running !");
        }
        return true;
    }
    return controllerNotReady(true, true) || !manualMoveReferenced(true);
}

// The table's rows from the first target spin button on: the labels before them are only filled.
ManualOrder readManualOrder(const QorControlPrefs& prefs) {
    ManualOrder order;
    order.values.speed = prefs.manual_speed;
    std::vector<UIValue> table = manualControlsTable(order.values, order.target, prefs);
    const int first = findUIValue("x_spinbutton", table.data(), int(table.size()));
    readCommittedUIValues(g_manual_controls_dialog, &table[size_t(first)], int(table.size()) - first);
    return order;
}

bool withinToolArea(QorControl& controller, const ManualOrder& order, const QorControlPrefs& prefs) {
    const int tool = order.values.tool;
    if (!isHeadTool(tool) || prefs.tools_share_warea) {
        return true;
    }
    point3d low, high;
    controller.getLimits(low, high);
    const point3d p = plusOffset(order.target, controller.tools[tool].offset);
    return p.x >= low.x && p.x <= high.x && p.y >= low.y && p.y <= high.y && p.z >= low.z && p.z <= high.z;
}

// On a shared table the master must grant the way from the head to the target first. The refusal's
// text, or none.
const char* sharedAreaRefusal(QorControl& controller, const ManualOrder& order) {
    PathPoint head;
    controller.getPosition(head);
    point3d low = xyz(head);
    point3d high =
        plusOffset(order.target, controller.tools[std::clamp(order.values.tool, 0, kLastHeadTool)].offset);
    const bool granted = g_shared_area_client &&
                         g_shared_area_client->requestArea(controller.currentTool, xyz(head), low, high) &&
                         order.target.x >= low.x && order.target.x <= high.x && order.target.y >= low.y &&
                         order.target.y <= high.y;
    if (!granted) {
        return "Cannot obtain requested area from shared-WA server";
    }
    if (g_remote_shared_area_client && !g_remote_shared_area_client->getNRegisteredSharedWorkingAreas()) {
        return "Cannot start until all shared workareas are defined";
    }
    return nullptr;
}

// The checks that follow the head's setting, in their order; false after noting the first refusal.
bool targetAccepted(QorControl& controller, const ManualOrder& order, const QorControlPrefs& prefs,
                    ExecuteOutcome& outcome) {
    if (!withinToolArea(controller, order, prefs)) {
        outcome.refusal = "Error: Position outside tool working area";
        return false;
    }
    outcome.refusal = prefs.shared_wa_enabled ? sharedAreaRefusal(controller, order) : nullptr;
    outcome.sharedAreaRefused = outcome.refusal != nullptr;
    return !outcome.refusal;
}

// In 3-D the head goes up to the home Z without a tool first, and the new tool then moves at that
// height: the typed Z was meant for the old tool.
void changeManualTool(QorControl& controller, ManualOrder& order, const QorControlPrefs& prefs) {
    if (controller.toolEnabled) {
        controller.disableTool(false);
    }
    const bool mode3d = prefs.enable_mode_3d;
    if (mode3d) {
        controller.selectTool(0, true);
        PathPoint head;
        controller.getPosition(head);
        if (head.z != prefs.home_pos.z) {
            controller.moveTo(point3d{head.x, head.y, prefs.home_pos.z}, kFastestFeed);
        }
    }
    controller.selectTool(order.values.tool, true);
    if (mode3d) {
        PathPoint head;
        order.target.z = controller.getPosition(head).z;
    }
}

// The speed kept within manual_speed and, for a head tool that is on, its own limit; true when it was
// lowered.
bool limitManualSpeed(QorControl& controller, ManualOrder& order, const QorControlPrefs& prefs) {
    double speed = std::min(order.values.speed, prefs.manual_speed);
    const int tool = order.values.tool;
    if (isHeadTool(tool) && controller.toolEnabled) {
        speed = std::min(speed, prefs.tool_speed_limit[tool]);
    }
    const bool lowered = speed != order.values.speed;
    order.values.speed = speed;
    order.target.f = speed;
    return lowered;
}

void showManualSpeed(ManualOrder& order, const QorControlPrefs& prefs) {
    std::vector<UIValue> table = manualControlsTable(order.values, order.target, prefs);
    const int row = findUIValue("speed_spinbutton", table.data(), int(table.size()));
    fillUIValues(g_manual_controls_dialog, &table[size_t(row)], 1);
}

void applyToolState(QorControl& controller, int state) {
    if (state == kManualToolPulse) {
        PathPoint head;
        controller.getPosition(head);
        PointList here(1);
        here.points[0] = xyz(head);
        controller.movePath(here, kFastestFeed, kFastestFeed, false);
    } else if (state == kManualToolOn) {
        controller.enableTool(false);
    } else {
        controller.disableTool(false);
    }
}

// Execute's machine work in its order, on the worker: the head, the checks, the tool change with its
// lift, the move and the tool state. A stop ends it after the step it stopped.
ExecuteOutcome executeOnMachine(QorControl& controller, ManualOrder& order, const QorControlPrefs& prefs) {
    ExecuteOutcome outcome;
    const int toolBefore = controller.currentTool;
    order.values.head_down ? controller.headDown() : controller.headUp();
    if (!targetAccepted(controller, order, prefs, outcome) || controller.checkStop(false)) {
        return outcome;
    }
    if (order.values.tool != toolBefore) {
        changeManualTool(controller, order, prefs);
    }
    outcome.speedLowered = limitManualSpeed(controller, order, prefs);
    if (controller.checkStop(false)) {
        return outcome;
    }
    moveToTarget(controller, order.target);
    if (!controller.checkStop(false)) {
        applyToolState(controller, order.values.tool_state);
    }
    return outcome;
}

bool executeRefused() {
    if (refusedWhileRunning() || controllerNotReady(false, true)) {
        return true;
    }
    return !manualMoveReferenced(true);
}

}  // namespace

bool manualMoveReferenced(bool checkReady) {
    homeIfNeeded();
    if (checkReady) {
        return referencedAndReady();
    }
    return g_controller && !g_controller->mustHome;
}

void on_manual_controls_activate(GtkAction*, gpointer) {
    if (!g_controller) {
        return;
    }
    on_unselect_activate(nullptr, nullptr);
    if (std::getenv("QORCONTROL_DISABLE_MANUAL_MOVE")) {
        on_jog_button_clicked(nullptr, nullptr);
        return;
    }
    const std::shared_ptr<QorControlPrefs> prefs = currentPrefs();
    if (manualOpenRefused(*g_controller, *prefs)) {
        return;
    }
    if (g_layout_mode == 0) {
        setLayoutMode(1);
    }
    if (!g_manual_controls_dialog) {
        g_manual_controls_dialog = create_manual_controls_dialog();
    }
    hideLiveAdjustmentDialogs();
    cancelLiveAdjustments(*g_controller);
    g_controller->autoToolZ = true;
    updateManualControls();
    gtk_widget_show(g_manual_controls_dialog);
    presentNearWindow(g_manual_controls_dialog, g_main_window);
}

void showManualControls() {
    on_manual_controls_activate(nullptr, nullptr);
}

void on_execute_button_clicked(GtkButton*, gpointer) {
    if (!g_controller || executeRefused()) {
        return;
    }
    const std::shared_ptr<QorControlPrefs> prefs = currentPrefs();
    ManualOrder order = readManualOrder(*prefs);
    ExecuteOutcome outcome;
    WorkerOptions options;
    options.busyRetryMs = kMoveBusyRetryMs;
    if (!runWorkerAndWait(options, [&](QorControl& controller) {
            outcome = executeOnMachine(controller, order, *prefs);
        })) {
        return;
    }
    if (outcome.refusal) {
        showRefusal(outcome.refusal);
        if (outcome.sharedAreaRefused) {
            registerHeadOnSharedArea(true, false);
        }
        return;
    }
    if (outcome.speedLowered) {
        showManualSpeed(order, *prefs);
    }
    if (!g_controller) {
        return;
    }
    updateManualControls();
    if (prefs->shared_wa_enabled) {
        registerHeadOnSharedArea(true, false);
    }
    if (controllerNotReady(false, true)) {
        gtk_widget_hide(g_manual_controls_dialog);
    }
}
