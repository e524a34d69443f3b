// The tool, head and intensity commands: the head tools of the controller (slots 0 to 5, 0 being the
// head), the C orientation, the intensity and auxiliary (spindle) outputs in the operator's ranges,
// and the warehouse tools (numbers 6 and up) changed through the warehouse's own operations.
#include "remote/ctrl_server.h"

#include "config/qorcontrol_prefs.h"
#include "config/toolbox_current.h"
#include "control/control_axis.h"
#include "control/controller.h"
#include "control/controller_use.h"
#include "control/tool_changes.h"
#include "geometry/angles.h"
#include "remote/remote_motion.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr size_t kIntensityLabelLength = 40;
// Warehouse tools the command loads; 100, the warehouse's last, is refused as it always was.
constexpr int kFirstLoadableTool = ToolBoxTable::kFirstToolNumber;
constexpr int kLastLoadableTool = 99;

// An operator range of 0 counts as 1, so a division never fails.
double toolCmdRange(int range) {
    return range ? range : 1;
}

// The wire range of the intensity: the second spindle's while its channel is the active one.
double toolCmdIntensityRange(const QorControlPrefs& prefs, const ControllerView& view) {
    return toolCmdRange(view.intensityChannel != 0 ? prefs.sp2_intensity_range : prefs.intensity_range);
}

// The label as a JSON string: a double quote would end it early.
std::string toolCmdIntensityLabel(const char* label) {
    std::string text(label, strnlen(label, kIntensityLabelLength));
    for (char& c : text) {
        if (c == '"') {
            c = '\'';
        }
    }
    return text;
}

// Slot 0 is the head, which has no tool to switch. Looked at on the command's own thread once it holds
// the machine, so no other work changes the tool in between.
const char* toolCmdNotSelected(const QorControl& controller) {
    return controller.currentTool <= 0 ? "ERROR: Tool not selected" : nullptr;
}

}  // namespace

// The head and tool commands move or switch the machine: each takes it for work as a move does
// (runWaitingMove), for its whole run, so the window's commands are refused meanwhile and its Emergency
// stops it. The lock holder's command, let through the busy check while other work runs, waits on its
// thread until that work has let the machine go; a stop meanwhile ends it before it switches anything
// on, though what it switches off still goes off.
void CtrlServer::selectTool(CtrlConnection& connection) {
    int tool = 0;
    if (!nextInt(tool) || tool < 0 || tool >= QorControl::kTools) {  // else the head would be selected
        reply(connection, "ERROR: No Tool");
        return;
    }
    runWaitingMove(
        *this, connection, [tool](QorControl& c) { c.selectTool(tool, true); },
        remoteText("OK: Tool %d", tool), nullptr,
        [tool](QorControl& c) {
            if (tool != c.currentTool) {  // the tool it leaves goes off
                c.currentToolOutputsOff();
                c.currentSpindleStartOff();
            }
        });
}

void CtrlServer::enableTool(CtrlConnection& connection) {
    runWaitingMove(
        *this, connection, [](QorControl& c) { c.enableTool(false); }, "OK: Tool enabled",
        toolCmdNotSelected);
}

void CtrlServer::disableTool(CtrlConnection& connection) {
    runWaitingMove(
        *this, connection, [](QorControl& c) { c.disableTool(false); }, "OK: Tool disabled",
        toolCmdNotSelected, [](QorControl& c) { c.currentToolOutputsOff(); });
}

void CtrlServer::getSelectedTool(CtrlConnection& connection) {
    const ControllerUse controller;
    reply(connection, "OK: Tool %d selected", controller ? remoteView(*controller.get()).tool : 0);
}

void CtrlServer::setToolOrientation(CtrlConnection& connection) {
    double angle = 0;
    if (nextNumber(angle) != Number::kRead) {
        reply(connection, "ERROR: No Angle");
        return;
    }
    runWaitingMove(
        *this, connection, [angle](QorControl& c) { c.positionCAxis(radians(angle), nullptr); },
        remoteText("OK: Orientation %lf", angle));
}

void CtrlServer::getToolOrientation(CtrlConnection& connection) {
    double angle = 0;
    const ControllerUse controller;
    if (controller && controller->axes[kAxisC]) {
        angle = remoteView(*controller.get()).cOrientation * kDegreesPerRadian;
    }
    reply(connection, "OK: Orientation = %lf", angle);
}

void CtrlServer::headUp(CtrlConnection& connection) {
    runWaitingMove(
        *this, connection, [](QorControl& c) { c.headUp(); }, "OK: Head Up", nullptr,
        [](QorControl& c) { c.headOutputOff(); });
}

void CtrlServer::headDown(CtrlConnection& connection) {
    runWaitingMove(
        *this, connection, [](QorControl& c) { c.headDown(); }, "OK: Head Down");
}

void CtrlServer::headStatus(CtrlConnection& connection) {
    const ControllerUse controller;
    const bool down = controller && controller->driver && controller->checkHeadInput();
    reply(connection, "OK: Head Status = %s", down ? "Down" : "Up");
}

void CtrlServer::getToolIntensityInfo(CtrlConnection& connection) {
    const std::shared_ptr<const QorControlPrefs> prefs = currentPrefs();
    if (!prefs || !prefs->enable_intensity) {
        reply(connection, "OK: {\"range_min\": 0, \"range_max\": 0, \"label\":\"-\" }");
        return;
    }
    reply(connection, "OK: {\"range_min\":%d, \"range_max\":%d, \"label\":\"%s\" }", prefs->intensity_min_lim,
          prefs->intensity_range, toolCmdIntensityLabel(prefs->intensity_label).c_str());
}

void CtrlServer::getToolIntensity(CtrlConnection& connection) {
    const WaitedController controller(*this);
    if (!controller) {
        return;
    }
    const std::shared_ptr<const QorControlPrefs> prefs = currentPrefs();
    const ControllerView view = remoteView(*controller);
    reply(connection, "OK: Intensity=%6.3lf Aux=%6.3lf", view.intensity * toolCmdIntensityRange(*prefs, view),
          view.auxiliary * toolCmdRange(prefs->intensity_range2));
}

void CtrlServer::setToolIntensity(CtrlConnection& connection) {
    const WaitedController controller(*this);
    if (!controller) {
        return;
    }
    double intensity = 0;
    if (nextNumber(intensity) != Number::kRead) {
        reply(connection, "ERROR: No Intenity value");
        return;
    }
    const std::shared_ptr<const QorControlPrefs> prefs = currentPrefs();
    const double fraction = intensity / toolCmdIntensityRange(*prefs, remoteView(*controller));
    double auxiliary = 0;
    const double spindleFraction = nextNumber(auxiliary) == Number::kRead
                                       ? auxiliary / toolCmdRange(prefs->intensity_range2)
                                       : QorControl::kNoRequest;
    controller->askToolIntensity(fraction, spindleFraction);
    reply(connection, "OK");
}

void CtrlServer::getLoadedTool(CtrlConnection& connection) {
    const std::shared_ptr<const ToolBoxTable> toolbox = currentToolbox();
    const bool loaded = toolbox && toolbox->tool_in_use >= 0;
    reply(connection, "OK: Tool %d loaded", loaded ? toolbox->tool_in_use + kFirstLoadableTool : 0);
}

// The change is marked as machine work, so other connections' moves are refused meanwhile.
void CtrlServer::loadTool(CtrlConnection& connection) {
    const std::shared_ptr<const QorControlPrefs> prefs = currentPrefs();
    const std::shared_ptr<ToolBoxTable> toolbox = currentToolbox();
    if (!prefs || !prefs->use_toolbox || !prefs->tool_changing || !toolbox) {
        reply(connection, "ERROR: Toolbox disabled");
        return;
    }
    int tool = 0;
    if (!nextInt(tool) || tool < kFirstLoadableTool || tool > kLastLoadableTool) {
        reply(connection, "ERROR: Invalid tool number");
        return;
    }
    const WaitedController controller(*this);
    if (!controller || replyWhenRunning(*this, connection, *controller)) {
        return;
    }
    runAcceptedWork(*this, connection, [toolbox, tool](QorControl& c) {
        bool loaded = false;
        runRemoteMove(c, [&] { loaded = ::selectTool(*toolbox, &c, tool - kFirstLoadableTool); });
        return loaded ? remoteText("OK: Tool %d loaded", toolbox->tool_in_use + kFirstLoadableTool)
                      : std::string("ERROR: Error loading tool");
    });
}
