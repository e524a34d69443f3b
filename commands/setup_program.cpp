/*
 * Describes one measurement to a configured CNC program as numbered variables, runs that program
 * on the caller's controller and takes a single number back. The list is built first, the
 * warehouse tool's values appended last, and is handed over when the program is constructed,
 * together with the controller's present position as its start. Only the target's Z returns to the
 * caller; the other values go one way.
 */
#include "commands/setup_program.h"

#include "config/qorcontrol_prefs.h"
#include "config/tool_numbers.h"
#include "config/toolbox_current.h"
#include "control/controller.h"
#include "geometry/angles.h"
#include "platform/paths.h"
#include "platform/program_log.h"
#include "program/cnc_program.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr int kSetupTargetZVar = 3010;

// #3012 to #3014: the warehouse tool in use as a tool number with its compensations, or zeros.
void addWarehouseToolVariables(CncVariableList& vars) {
    const std::shared_ptr<ToolBoxTable> toolbox = currentToolbox();
    // The index is tested before it is used on the entries; without a valid one the three
    // variables are still defined, as 0.
    if (!toolbox || !ToolBoxTable::isEntryIndex(toolbox->tool_in_use)) {
        vars.insert(vars.end(), {{3012, 0}, {3013, 0}, {3014, 0}});
        return;
    }
    const ToolBoxEntry& tool = toolbox->entries[toolbox->tool_in_use];
    vars.insert(vars.end(), {{3012, double(toolbox->tool_in_use + kFirstWarehouseTool)},
                             {3013, tool.comp_h},
                             {3014, tool.comp_r}});
}

CncVariableList setupVariables(const QorControl& controller, int kind, int value, const PathPoint& target,
                               const point3d& position) {
    // Angles are converted from radians to degrees: an a of pi/2 reaches the program as 90 in
    // #3005.
    CncVariableList vars = {{3000, double(kind)},
                            {3001, double(value)},
                            {3002, target.x},
                            {3003, target.y},
                            {3004, target.z},
                            {3005, target.a * kDegreesPerRadian},
                            {3006, target.b * kDegreesPerRadian},
                            {3007, target.c * kDegreesPerRadian},
                            {3008, position.x},
                            {3009, position.y},
                            {kSetupTargetZVar, position.z},
                            {3011, double(controller.currentTool)}};
    addWarehouseToolVariables(vars);
    return vars;
}

}  // namespace

bool runPreSetupProgram(QorControl& controller, int kind, int value, const PathPoint& target,
                        point3d& position) {
    const std::shared_ptr<QorControlPrefs> prefs = currentPrefs();
    // An empty path counts as nothing configured and so as success, with position left untouched.
    if (!prefs || !prefs->measure_setup_script[0]) {
        return true;
    }
    const CncVariableList vars = setupVariables(controller, kind, value, target, position);
    PathPoint start;
    controller.getPosition(start);
    const std::string path = platform::mapPath(prefs->measure_setup_script);
    // Nested: the program runs under the checkpoint and kinematics of whatever called the measurement.
    auto program = std::make_unique<CncProgram>(path.c_str(), &vars, true, &start, false);
    // The flag still being set after construction is taken as a failed load, before run is called.
    if (program->reading) {
        std::fprintf(g_log_file, "Cannot run %s\n", prefs->measure_setup_script);
        controller.emergencyStop();
        return false;
    }
    const bool ended = program->run(&controller);
    // Done whether or not the run reached its end, so position.z may have changed even when the
    // result is false.
    position.z = program->vars[kSetupTargetZVar];
    return ended;
}
