#include "commands/tcp_jog.h"

#include "app/coordinate_display_units.h"
#include "app/message_window.h"
#include "app/widget_lookup.h"
#include "app/work_area_frame_state.h"
#include "commands/jog_mode.h"
#include "config/qorcontrol_prefs.h"
#include "config/toolbox_current.h"
#include "control/controller.h"
#include "control/path_point.h"
#include "dialogs/dialog_registry.h"
#include "geometry/angles.h"
#include "geometry/path_point.h"
#include "geometry/point_math.h"
#include "platform/program_log.h"
#include "program/tool_kinematics.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// A tip this far (mm, X-Y-Z) from the reference has been moved by a linear jog: it becomes the new one.
constexpr double kTcpReferenceTolerance = 0.025;
// The most X, Y, Z motion (mm) one rotary step may ask for, the factor that shrinks a step that asks
// for more, and the passes after which a step that never fits is dropped.
constexpr double kTcpStepLimit = 2.0;
constexpr double kTcpStepShrink = 0.9;
constexpr int kTcpStepPasses = 100;
// The advance and retract distance (mm) when continuous jog is selected.
constexpr double kTcpContinuousDistance = 2;

double PathPoint::*const kTcpLinear[] = {&PathPoint::x, &PathPoint::y, &PathPoint::z};
double PathPoint::*const kTcpRotary[] = {&PathPoint::a, &PathPoint::b, &PathPoint::c};

std::shared_ptr<DhChain> tcpJogChain() {
    return std::atomic_load(&g_jog_tcp_chain);
}

void publishTcpJogChain(std::shared_ptr<DhChain> chain) {
    std::atomic_store(&g_jog_tcp_chain, std::move(chain));
}

bool tcpRotaryMotion(const PathPoint& p) {
    return p.a != 0 || p.b != 0 || p.c != 0;
}

// a - b in X, Y, Z.
void tcpShift(PathPoint& p, const point3d& by) {
    p.x += by.x;
    p.y += by.y;
    p.z += by.z;
}

PathPoint tcpHeadPosition() {
    return g_controller ? g_controller->currentView().position : restingPathPoint();
}

// The jog tool's chain with its length stored for the hook; none when there is no chain.
std::shared_ptr<DhChain> loadTcpJogTool() {
    double length = g_jog_tcp_tool_length;
    std::shared_ptr<DhChain> chain = jogToolParameters(length);
    g_jog_tcp_tool_length = length;
    return chain;
}

void showTcpWidget(const char* name, bool shown) {
    if (GtkWidget* widget = g_jog_dialog ? lookup_widget(g_jog_dialog, name) : nullptr) {
        gtk_widget_set_visible(widget, shown);
    }
}

void labelTcpToggle(GtkWidget* toggle) {
    const std::shared_ptr<ToolBoxTable> toolbox = currentToolbox();
    const int index = toolbox ? toolbox->tool_in_use : -1;
    if (index < 0 || index >= ToolBoxTable::kEntries) {
        gtk_button_set_label(GTK_BUTTON(toggle), " TCP ");
        return;
    }
    char label[64];
    std::snprintf(label, sizeof label, " T C P\n  T%d\nH%5.1lf", index + ToolBoxTable::kFirstToolNumber,
                  toolbox->entries[index].comp_h);
    gtk_button_set_label(GTK_BUTTON(toggle), label);
}

}  // namespace

std::unique_ptr<DhChain> jogToolParameters(double& toolLength) {
    const std::shared_ptr<ToolBoxTable> toolbox = currentToolbox();
    if (currentPrefs()->use_toolbox && toolbox) {
        const int index = toolbox->tool_in_use;
        if (index < 0 || index >= ToolBoxTable::kEntries) {
            return nullptr;
        }
        const ToolBoxEntry& entry = toolbox->entries[index];
        toolLength = entry.comp_h;
        std::unique_ptr<DhChain> chain = loadToolKinematics(index + ToolBoxTable::kFirstToolNumber, false);
        if (!chain) {
            chain = loadToolKinematics(entry.holder, false);
        }
        if (chain) {
            chain->r_value = entry.comp_r;
            chain->p_value = entry.parameter;
        }
        return chain;
    }
    std::unique_ptr<DhChain> chain = loadToolKinematics(1, false);
    toolLength = chain && g_controller ? g_controller->tools[1].offset.z : 0;
    return chain;
}

void addTcpOffset(PathPoint& position, std::optional<double> toolLength) {
    if (const std::shared_ptr<DhChain> chain = tcpJogChain()) {
        position = atToolPoint(position, *chain, toolLength.value_or(g_jog_tcp_tool_length.load()));
    }
}

// A rotary jog tick turns the tip about the head; the tick's X, Y, Z are moved by the difference
// between the reference tip and the new tip so the tip comes back to the reference. The previous
// tick's tip tells whether a linear jog has moved the tip since (then it is the new reference).
void tcpJogCorrection(PathPoint& target, PathPoint& increment) {
    const std::shared_ptr<DhChain> chain = tcpJogChain();
    if (!chain || !tcpRotaryMotion(increment)) {
        return;
    }
    const double length = g_jog_tcp_tool_length;
    PathPoint previous = target;
    for (double PathPoint::*axis : kTcpLinear) {
        previous.*axis -= increment.*axis;
    }
    for (double PathPoint::*axis : kTcpRotary) {
        previous.*axis -= increment.*axis;
    }
    const PathPoint previousTip = atToolPoint(previous, *chain, length);
    if (xyzDistance(previousTip, g_jog_tcp_reference) > kTcpReferenceTolerance) {
        g_jog_tcp_reference = previousTip;
    }
    const point3d pullBack =
        point_math::difference(xyz(g_jog_tcp_reference), xyz(atToolPoint(target, *chain, length)));
    tcpShift(target, pullBack);
    tcpShift(increment, pullBack);
}

bool compensateTcpJogStep(PathPoint& vector) {
    const std::shared_ptr<DhChain> chain = tcpJogChain();
    if (!chain || vector.f <= 0 || !tcpRotaryMotion(vector)) {
        return true;
    }
    const double length = g_jog_tcp_tool_length;
    const PathPoint head = tcpHeadPosition();
    const PathPoint headTip = atToolPoint(head, *chain, length);
    for (int pass = 0; pass < kTcpStepPasses; ++pass) {
        PathPoint turned = head;
        for (double PathPoint::*axis : kTcpRotary) {
            turned.*axis += vector.*axis * kRadiansPerDegree * vector.f;
        }
        const point3d compensation =
            point_math::difference(xyz(headTip), xyz(atToolPoint(turned, *chain, length)));
        vector.x = compensation.x;
        vector.y = compensation.y;
        vector.z = compensation.z;
        // A tip that is no number never fits: the step shrinks until it is dropped.
        if (point_math::length(compensation) <= kTcpStepLimit) {
            const double scale = g_controller ? g_controller->jogRotationStep * kRadiansPerDegree : 0;
            for (double PathPoint::*axis : kTcpRotary) {
                vector.*axis *= scale;
            }
            return true;
        }
        for (double PathPoint::*axis : kTcpRotary) {
            vector.*axis *= kTcpStepShrink;
        }
    }
    return false;
}

void resetTcpJogOnEntry() {
    GtkWidget* toggle = g_jog_dialog ? lookup_widget(g_jog_dialog, "tcp_togglebutton") : nullptr;
    const std::shared_ptr<DhChain> probe = loadTcpJogTool();
    if (!toggle) {
        return;
    }
    if (probe) {
        labelTcpToggle(toggle);
        gtk_widget_show(toggle);
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(toggle), FALSE);
        return;
    }
    if (tcpJogChain()) {
        publishTcpJogChain(nullptr);
        gtk_widget_hide(toggle);
    }
}

void on_tcp_togglebutton_toggled(GtkToggleButton* toggle, gpointer) {
    publishTcpJogChain(nullptr);
    g_jog_vector = restingPathPoint();
    sendJogCommand(g_jog_vector);
    if (g_controller && g_controller->currentTool > 0) {
        gtk_toggle_button_set_active(toggle, FALSE);
        showMessage("Please unselect the current tool before enabling TCP", false, true, false);
        return;
    }
    if (gtk_toggle_button_get_active(toggle)) {
        publishTcpJogChain(loadTcpJogTool());
        if (!tcpJogChain()) {
            gtk_toggle_button_set_active(toggle, FALSE);
        }
    }
    const bool on = tcpJogChain() != nullptr;
    showTcpWidget("tcp_adv_button", on);
    showTcpWidget("tcp_ret_button", on);
}

// The tool axis is the tip's motion when the tool grows by one millimetre (out of the tool) or
// shrinks by one (into it).
void on_tcp_ret_button_pressed(GtkButton* button, gpointer) {
    const std::shared_ptr<DhChain> chain = tcpJogChain();
    const char* name = gtk_widget_get_name(GTK_WIDGET(button));
    if (!chain || !name) {
        return;
    }
    const double sign = std::strstr(name, "_adv_") ? 1 : -1;
    const PathPoint head = tcpHeadPosition();
    const point3d axis =
        point_math::difference(xyz(atToolPoint(head, *chain, sign)), xyz(atToolPoint(head, *chain, 0)));
    const double step = selectedJogStep();
    const double distance = step > 0 ? step : kTcpContinuousDistance;
    std::fprintf(g_log_file, "TCP %s %+g: %.3lf %.3lf %.3lf (dist=%.3f)\n", name, sign, axis.x, axis.y,
                 axis.z, distance);
    PathPoint command = kClearedJogVector;
    tcpShift(command, axis);
    command.f = distance;
    sendJogCommand(command);
}
