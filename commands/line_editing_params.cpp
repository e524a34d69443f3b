// The cutting parameters of the selected lines, one at a time through a prompt each.
#include "app/pointer_state.h"
#include "commands/command_refusals.h"
#include "commands/line_editing.h"
#include "commands/line_editing_common.h"
#include "config/qorcontrol_prefs.h"
#include "config/toolbox_current.h"
#include "control/controller.h"
#include "dialogs/dialog_layout.h"
#include "jobs/job.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double kMostPasses = 10000;

struct LineToolChoice {
    double head;  // a double until it is known to be 0..5, so a huge answer never overflows an int
    int warehouse;
};

// What the tool answer t (already whole) gives the lines: above 5, with the warehouse in use, the
// holder of warehouse tool t (none for a number without an entry); otherwise head tool t.
LineToolChoice lineToolChoice(double t, const ToolBoxTable* warehouse) {
    if (t <= 5 || !warehouse) {
        return {t, 0};
    }
    const double index = t - ToolBoxTable::kFirstToolNumber;
    if (index >= ToolBoxTable::kEntries) {
        return {0, 0};
    }
    return {double(warehouse->entries[int(index)].holder), int(t)};
}

// The warehouse when it is in use, else none.
std::shared_ptr<ToolBoxTable> lineWarehouseInUse() {
    const std::shared_ptr<QorControlPrefs> prefs = currentPrefs();
    return prefs && prefs->use_toolbox ? currentToolbox() : nullptr;
}

// The speed the line runs at: its own within its head tool's limit. A plotted line has no speed of its
// own (the largest double) and runs at the limit, so the operator starts from a speed the machine
// makes instead of a number no machine reaches.
double lineRunningSpeed(const Polyline& line, const QorControlPrefs& prefs) {
    const int tool = line.tool >= 0 && line.tool < QorControlPrefs::kTools ? line.tool : 0;
    return std::min(line.speed, prefs.tool_speed_limit[tool]);
}

}  // namespace

void on_change_tool_activate(GtkAction*, gpointer) {
    const std::shared_ptr<Job> job = lineEditingJob(LineEditNeeds::kSelection);
    if (!job) {
        return;
    }
    const std::shared_ptr<ToolBoxTable> warehouse = lineWarehouseInUse();
    const Polyline& cursor = selectionCursorLine();
    double answer = warehouse && cursor.toolbox_tool > 0 ? cursor.toolbox_tool : cursor.tool;
    if (!askLineValue("Tool Number ?", answer)) {
        return;
    }
    const LineToolChoice choice = lineToolChoice(std::trunc(answer), warehouse.get());
    if (choice.head < 0 || choice.head > 5) {
        showRefusal("Invalid tool number !");
        return;
    }
    g_selection.walk([&](Polyline* line) {
        line->tool = int(choice.head);
        line->toolbox_tool = choice.warehouse;
    });
    job->markEdited();
    redrawEditedLines();
}

void on_change_speed_activate(GtkAction*, gpointer) {
    const std::shared_ptr<QorControlPrefs> prefs = currentPrefs();
    if (!lineEditingJob(LineEditNeeds::kSelection) || !prefs) {
        return;
    }
    double answer = speedInMetresPerMinute(lineRunningSpeed(selectionCursorLine(), *prefs));
    if (!askLineValue("Max Speed (m/min) ?", answer)) {
        return;
    }
    if (answer <= 0) {
        showRefusal("Invalid speed !");
        return;
    }
    g_selection.walk([&](Polyline* line) { line->speed = speedInMillimetresPerSecond(answer); });
    redrawEditedLines();
}

void on_change_n_passes_activate(GtkAction*, gpointer) {
    if (!lineEditingJob(LineEditNeeds::kSelection)) {
        return;
    }
    double answer = selectionCursorLine().n_pass;
    if (!askLineValue("New number of execution passes ?", answer)) {
        return;
    }
    if (std::trunc(answer) < 1 || answer > kMostPasses) {
        showRefusal("Invalid number of passes !");
        return;
    }
    g_selection.walk([&](Polyline* line) { line->n_pass = int(answer); });
    redrawEditedLines();
}

void on_change_depth_activate(GtkAction*, gpointer) {
    const std::shared_ptr<QorControlPrefs> prefs = currentPrefs();
    if (!lineEditingJob(LineEditNeeds::kSelection) || !prefs) {
        return;
    }
    const int system = prefs->default_coordsys;
    bool foreign = false;
    g_selection.walk([&](const Polyline* line) { foreign = foreign || line->work_offset != system; });
    if (foreign) {
        showRefusal("Selected lines must reference default coordinate system.");
        return;
    }
    // The depth counts into the material: away from the home height.
    const double origin = lineWorkOrigin(*prefs, system).z;
    const double sign = origin >= prefs->home_pos.z ? 1 : -1;
    double depth = (lineFirstZ(selectionCursorLine()) - origin) * sign;
    if (!askLineValue("New Milling Depth (relative to G54 Z) ?", depth)) {
        return;
    }
    const double z = sign * depth + origin;
    if (z < prefs->limit_min.z || z > prefs->limit_max.z) {
        showRefusal("Z outside working area !");
        return;
    }
    g_selection.walk([&](Polyline* line) { setLineHeight(*line, z); });
    redrawEditedLines();
}

void on_change_coordinate_system_activate(GtkAction*, gpointer) {
    const std::shared_ptr<QorControlPrefs> prefs = currentPrefs();
    const std::shared_ptr<Job> job = lineEditingJob(LineEditNeeds::kSelection);
    if (!job || !prefs) {
        return;
    }
    double answer = 53 + selectionCursorLine().work_offset;
    if (!askLineValue("New coordinate system Number[53-59] ?", answer)) {
        return;
    }
    // Toward zero: 52.5 is system 53.
    const double system = std::trunc(answer - 53);
    if (system < 0 || system > 6) {
        showRefusal("Invalid coordinate system number !");
        return;
    }
    g_selection.walk([&](Polyline* line) {
        if (lineWorkOffset(line->work_offset) != int(system)) {
            moveLineToWorkOffset(*line, int(system), *prefs);
        }
    });
    job->markChanged();
    redrawEditedLines();
}

void on_change_tool_radius_activate(GtkAction*, gpointer) {
    const std::shared_ptr<QorControlPrefs> prefs = currentPrefs();
    if (!lineEditingJob(LineEditNeeds::kControllerAndSelection) || !prefs) {
        return;
    }
    const int tool = selectionCursorLine().tool;
    bool several = false;
    g_selection.walk([&](const Polyline* line) { several = several || line->tool != tool; });
    if (several) {
        showRefusal("Multiple Tools Selected");
        return;
    }
    if (tool < 1 || tool > 5) {
        showRefusal("Invalid Tool Number");
        return;
    }
    char label[256];
    std::snprintf(label, sizeof label, catalogueText(kTextDomain, "New Radius Compensation for Tool %d ?"),
                  tool);
    double radius = g_controller->tools[tool].radius;
    if (!askLineValue(label, radius) || !g_controller) {
        return;
    }
    g_controller->tools[tool].radius = radius;
    editCurrentPrefs([tool, radius](QorControlPrefs& edited) { edited.tool_radius[tool] = radius; });
    redrawEditedLines();
}
