// A nested program file run in the middle of a program: the caller's state goes in as variables
// (#1100 to #1113, the parameters as #1010 on), the nested program runs on the same controller, and
// the caller goes on from where it left the machine. Nesting is limited to four runs at once.
#include "config/qorcontrol_prefs.h"
#include "config/toolbox_current.h"
#include "control/controller.h"
#include "platform/paths.h"
#include "platform/program_log.h"
#include "program/cnc_program.h"
#include "program/flow_actions.h"

#include <memory>

namespace {

constexpr int kMostNestedRuns = 4;
constexpr int kFirstParameterVar = 1010;

// The work offset of G54 to G59 (coord_system 1 to 6); G53 has no stored entry and reads 0.
point3d workOffsetOf(int coordSystem) {
    return coordSystem >= 1 && coordSystem <= 6 ? currentPrefs()->cnc_coordsys[coordSystem]
                                                : point3d{0, 0, 0};
}

// The warehouse tool in use of table, when a tool is selected and the preferences use the warehouse.
const ToolBoxEntry* warehouseToolInUse(const ActionContext& context, const ToolBoxTable* table) {
    if (context.selected_tool <= 0 || !currentPrefs()->use_toolbox || !table ||
        !ToolBoxTable::isEntryIndex(table->tool_in_use)) {
        return nullptr;
    }
    return &table->entries[table->tool_in_use];
}

CncVariableList callerVariables(const ActionContext& context, const std::vector<double>& params, int count) {
    const point3d offset = workOffsetOf(context.coord_system);
    CncVariableList vars = {{1100, double(context.coord_system + 53)},
                            {1101, offset.x},
                            {1102, offset.y},
                            {1103, offset.z},
                            {1104, context.curr_pos.f},
                            {1105, context.spindle_on ? 1.0 : 0.0},
                            {1106, context.intensity},
                            {1107, context.spindle_cw ? 1.0 : 0.0}};
    // One table for every value, held while they are read.
    const std::shared_ptr<const ToolBoxTable> toolbox = currentToolbox();
    if (const ToolBoxEntry* tool = warehouseToolInUse(context, toolbox.get())) {
        vars.insert(vars.end(), {{1108, tool->max_speed},
                                 {1109, tool->spindle_speed},
                                 {1110, tool->spindle_dir ? 1.0 : 0.0},
                                 {1111, tool->comp_h},
                                 {1112, tool->comp_r},
                                 {1113, tool->parameter}});
    }
    for (int i = 0; i < count && i < int(params.size()); ++i) {
        vars.push_back({kFirstParameterVar + i, params[size_t(i)]});
    }
    return vars;
}

}  // namespace

bool subprogramAction::execute(QorControl* controller, ActionContext* context) {
    if (g_subprogram_level >= kMostNestedRuns) {
        fprintf(g_log_file, "ERROR: Ignoring Subprogram - stack level = %d\n", g_subprogram_level);
        done = true;
        return true;
    }
    const CncVariableList vars = callerVariables(*context, params, n_param);
    PathPoint start;
    controller->getPosition(start);
    // The subprogram folder may be a drive path.
    const std::string path = platform::mapPath(filename);
    auto nestedProgram = std::make_unique<CncProgram>(path.c_str(), &vars, true, &start, false);
    if (nestedProgram->reading) {
        fprintf(g_log_file, "Error loading '%s' subprogram\n", filename);
        return true;
    }
    nestedProgram->downloaded = context->downloaded;
    g_checkpoint_stack.push_back(g_restart_checkpoint);
    ++g_subprogram_level;
    const bool ended = nestedProgram->run(controller);
    nestedProgram.reset();
    --g_subprogram_level;
    g_restart_checkpoint = g_checkpoint_stack.back();
    g_checkpoint_stack.pop_back();
    if (!ended) {
        context->curr_pos = start;
        return true;
    }
    controller->getPosition(context->curr_pos);
    context->selected_tool = controller->currentTool;
    context->tool_active = controller->toolEnabled;
    context->spindle_on = controller->isSpindleOn();
    context->spindle_cw = controller->intensityChannels[controller->intensityChannel].spindleDefaultDirection;
    done = true;
    return false;
}
