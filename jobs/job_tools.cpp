// The tools of job execution: the head tool's radius and the warehouse's tool in use.
#include "jobs/job.h"
#include "jobs/job_moves.h"

#include "config/toolbox_current.h"
#include "control/controller.h"
#include "control/tool_changes.h"

double currentToolRadius(const QorControl& controller) {
    const int tool = controller.currentTool;
    return tool >= 1 && tool < QorControl::kTools ? controller.tools[tool].radius : 0;
}

bool Job::changeWarehouseTool(QorControl* controller, int tool) {
    const int index = tool - ToolBoxTable::kFirstToolNumber;
    if (!currentToolbox() || index == currentToolbox()->tool_in_use) {
        return true;
    }
    return selectTool(*currentToolbox(), controller, index);
}
