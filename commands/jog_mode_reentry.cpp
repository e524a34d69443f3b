// The jog dialog's buttons that leave jog mode, do their work with the jog worker gone, and enter jog
// mode again keeping what the operator typed: the head-tool change and the auxiliary console. They
// run inside the GUI's jog loop, which finds the controller idle when they return and ends too.
#include "app/controller_not_ready.h"
#include "app/message_window.h"
#include "app/widget_lookup.h"
#include "app/work_area_frame_state.h"
#include "commands/aux_console.h"
#include "commands/command_refusals.h"
#include "commands/jog_mode.h"
#include "commands/worker_handoff.h"
#include "config/qorcontrol_prefs.h"
#include "config/toolbox_current.h"
#include "control/controller.h"
#include "dialogs/dialog_layout.h"
#include "dialogs/dialog_registry.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kJogHeadTools = 6;
constexpr double kToolChangeSpeedFactor = 0.25;  // of manual_speed
gpointer const kReopen = GINT_TO_POINTER(1);

void refuseToolChangeUnderTcp() {
    const std::shared_ptr<ToolBoxTable> toolbox = currentToolbox();
    char text[96];
    std::snprintf(text, sizeof text, "Cannot change tool with TCP enabled (tool %d in use)",
                  toolbox ? toolbox->tool_in_use + ToolBoxTable::kFirstToolNumber : 0);
    showMessage(text, true, true, false);
}

// The minimum first, so a range given the wrong way round ends at its maximum.
double withinLimits(double value, double low, double high) {
    return std::min(std::max(value, low), high);
}

// Where the head may stand with the new tool: X, Y and Z within the table's limits.
PathPoint clampedPosition(QorControl& controller) {
    const std::shared_ptr<const QorControlPrefs> prefsHeld = currentPrefs();
    const QorControlPrefs& prefs = *prefsHeld;
    PathPoint p = restingPathPoint();
    controller.getPosition(p);
    p.x = withinLimits(p.x, prefs.limit_min.x, prefs.limit_max.x);
    p.y = withinLimits(p.y, prefs.limit_min.y, prefs.limit_max.y);
    p.z = withinLimits(p.z, prefs.limit_min.z, prefs.limit_max.z);
    return p;
}

// The new tool, and the head within the limits. A stop or a fault that came with the select leaves
// the head where it is; the window tells the operator why once it has the machine back.
void changeHeadTool(QorControl& controller, int tool) {
    writeJogOutput(controller, true);
    controller.selectTool(0, true);
    controller.selectTool(tool, true);
    if (!controller.hardwareOk || controller.checkStop(false)) {
        return;
    }
    controller.moveToPoint(clampedPosition(controller),
                           currentPrefs()->manual_speed * kToolChangeSpeedFactor);
}

void* headToolChangeThread(void* tool) {
    runWorker(WorkerOptions{},
              [tool](QorControl& controller) { changeHeadTool(controller, GPOINTER_TO_INT(tool)); });
    return nullptr;
}

// The change's wait is homing's: its notice closed stops the machine.
constexpr HandoffWait kHeadToolChangeWait = kHomingWait;

// A head tool change under way. Its "Changing Tool" notice hides the dialog until jog mode is entered
// again after the change; a click that was already on its way leaves jog mode no second time.
bool g_head_tool_changing = false;

// The selecting and the move run on a worker, so the window keeps drawing and its Emergency stops
// them on the thread that moves; false when nothing was posted or the machine is not ready after.
bool changedHeadTool(int tool) {
    g_head_tool_changing = true;
    const HandoffEnd end = handOffToWorker(headToolChangeThread, GINT_TO_POINTER(tool), kHeadToolChangeWait);
    g_head_tool_changing = false;
    return end != HandoffEnd::NotPosted && !controllerNotReady(false, true);
}

}  // namespace

int chosenHeadTool() {
    for (int tool = 0; tool < kJogHeadTools; ++tool) {
        char name[32];
        std::snprintf(name, sizeof name, "tool%d_radiobutton", tool);
        GtkWidget* button = lookup_widget(g_jog_dialog, name);
        if (button && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button))) {
            return tool;
        }
    }
    return -1;
}

void on_change_tool_button_clicked(GtkButton*, gpointer) {
    if (!g_jog_dialog || !g_controller || g_head_tool_changing) {
        return;
    }
    if (g_jog_tcp_chain) {
        refuseToolChangeUnderTcp();
        return;
    }
    const int tool = chosenHeadTool();
    if (tool < 0 || tool == g_controller->currentTool) {
        return;
    }
    if (g_controller->slowJog) {
        showRefusal("Cannot change tools during slow jog.");
        return;
    }
    endJogWorker();
    if (controllerNotReady(false, true)) {
        return;
    }
    showMessage(catalogueText(kTextDomain, "Changing Tool"), true, false, false);
    if (controllerNotReady(false, true) || !changedHeadTool(tool)) {
        return;
    }
    hideMessage();
    on_jog_button_clicked(nullptr, kReopen);
}

void on_jog_console_button_clicked(GtkButton*, gpointer) {
    if (!g_jog_dialog || g_head_tool_changing) {
        return;
    }
    if (g_controller && g_controller->slowJog) {
        showRefusal("Cannot open console during slow jog.");
        return;
    }
    endJogWorker();
    if (controllerNotReady(false, true)) {
        return;
    }
    gtk_window_set_keep_above(GTK_WINDOW(g_jog_dialog), FALSE);
    on_auxiliary_console_activate(nullptr, nullptr);
    while (g_console_dialog && GTK_WIDGET_VISIBLE(g_console_dialog)) {
        gtk_main_iteration_do(TRUE);
    }
    gtk_window_set_keep_above(GTK_WINDOW(g_jog_dialog), TRUE);
    on_jog_button_clicked(nullptr, kReopen);
}
