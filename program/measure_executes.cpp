// The execute of tool measuring: the current tool's radius or length measured on the sensor and
// stored with the tool, in the warehouse or the preferences (as an edit: the program's worker thread
// never writes the record other threads read).
#include "config/qorcontrol_prefs.h"
#include "config/tool_numbers.h"
#include "config/toolbox_current.h"
#include "control/controller.h"
#include "control/status_message.h"
#include "control/tool_changes.h"
#include "platform/program_log.h"
#include "program/action_context.h"
#include "program/motion_actions.h"
#include "program/tool_measuring.h"

#include <cmath>
#include <cstdio>
#include <memory>

ToolMeasuring* g_tool_measuring = nullptr;

namespace {

constexpr double kErrorNoticeMs = 1000;
const char* const kNoTool = "Cannot measure tool length - no tool selected";

bool holderTool(int tool) {
    return tool > 0 && tool < QorControl::kTools;
}

// The warehouse entry in use, -1 when none; -2 without a warehouse.
int warehouseTool() {
    if (!currentPrefs()->use_toolbox || !currentToolbox()) {
        return -2;
    }
    return ToolBoxTable::isEntryIndex(currentToolbox()->tool_in_use) ? currentToolbox()->tool_in_use : -1;
}

// false when there is no tool to store the radius with.
bool storeRadius(QorControl* controller, int tool, double radius) {
    const int index = warehouseTool();
    if (index >= 0) {
        currentToolbox()->entries[index].comp_r = radius;
        applyTool(*currentToolbox(), controller, index);
        return true;
    }
    if (index == -1 || !holderTool(tool)) {
        return false;
    }
    editCurrentPrefs([tool, radius](QorControlPrefs& prefs) { prefs.tool_radius[tool] = radius; });
    controller->tools[tool].radius = radius;
    return true;
}

// A length far from the one stored may be a broken or wrongly clamped tool: the operator looks first.
void warnLengthChange(QorControl* controller, int index, double length) {
    ToolBoxEntry& entry = currentToolbox()->entries[index];
    if (std::fabs(entry.comp_h - length) <= currentPrefs()->tool_measuring_warning_diff &&
        std::fabs(entry.measure_zoff) <= length) {
        return;
    }
    controller->paused = true;
    fprintf(g_log_file, "Warning: Tool %d lenght changed from %g to %g\n", index + kFirstWarehouseTool,
            entry.comp_h, length);
    g_status_message.set(
        "Warning: Measured tool lenght changed more than exepected. Please verify the tool "
        "status before continuing");
}

void storeLength(QorControl* controller, int tool, double length) {
    const int index = warehouseTool();
    if (index >= 0) {
        warnLengthChange(controller, index, length);
        currentToolbox()->entries[index].comp_h = length;
        applyTool(*currentToolbox(), controller, index);
    } else if (holderTool(tool)) {
        editCurrentPrefs([tool, length](QorControlPrefs& prefs) { prefs.tool_offset[tool].z = length; });
        controller->tools[tool].offset.z = length;
    }
}

double measure(bool radius) {
    if (!g_tool_measuring) {
        return -1;
    }
    return radius ? g_tool_measuring->measureToolRadius() : g_tool_measuring->measureToolLength(0, 0);
}

}  // namespace

bool measureToolAction::execute(QorControl* controller, ActionContext* context) {
    const int tool = controller->currentTool;
    if (tool > 0) {
        controller->selectTool(0, false);
    }
    context->disableTcp();
    g_status_message.set(measure_radius ? "Measuring Tool Radius" : "Measuring Tool Length");
    double result = measure(measure_radius);
    if (result < 0) {
        g_status_message.set(measure_radius ? "Error Measuring Tool Radius" : "Error Measuring Tool Length");
        controller->delay(kErrorNoticeMs);
        return true;
    }
    g_status_message.set(nullptr);
    if (measure_radius) {
        if (!storeRadius(controller, tool, result)) {
            g_status_message.set(kNoTool);
            return true;
        }
    } else {
        const std::shared_ptr<const QorControlPrefs> prefs = currentPrefs();
        if (prefs->tool_measuring_sensor_z > prefs->tool_measuring_start_z) {
            result = -result;
        }
        storeLength(controller, tool, result);
    }
    controller->selectTool(tool, false);
    done = true;
    return controller->checkStop(controller->mustHome);
}
