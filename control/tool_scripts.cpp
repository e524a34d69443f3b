// Tool scripts: small programs named in the preferences that switch a tool, its spindle or park a head
// where no output does it. The controller cannot run a program itself (the interpreter sits above
// it), so it hands the script to the installed runner with the tool's data as #3000 to #3036.
//
// The variable list is kept between runs: as long as the tool and the warehouse tool stay the same,
// a script sees the values the previous one left and only the mode, the last commanded point and the
// warehouse tool (#3001 to #3006) are written again. Lengths mm, speeds mm/min, delays ms.
#include "config/qorcontrol_prefs.h"
#include "config/toolbox_current.h"
#include "control/controller.h"
#include "control/status_message.h"
#include "control/tool_script_mode.h"
#include "control/tool_selection.h"
#include "geometry/angles.h"
#include "platform/program_log.h"

#include <string>

std::vector<ScriptVariable> g_tool_script_vars;
int g_last_script_tool = -1;
std::atomic<bool> g_tool_script_busy{false};

namespace {

constexpr int kFirstScriptVariable = 3000;
constexpr int kFirstKeptVariable = 3007;  // from here on a kept list is not written again
constexpr double kSecondsPerMinute = 60;
constexpr int kLastCommandedPointRestarts = 1;  // the block field's mark for mode 2

const char* scriptPath(const QorControlPrefs& p, int mode) {
    switch (mode) {
        case kScriptHeadPark:
            return p.head_park_script;
        case kScriptToolOff:
            return p.tool_disable_script;
        case kScriptToolOn:
        case kScriptToolOnAgain:
            return p.tool_enable_script;
        default:
            return p.spindle_script;
    }
}

// The file name (after the last separator) begins with "vb_".
bool hasVbMark(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    return path.compare(slash == std::string::npos ? 0 : slash + 1, 3, "vb_") == 0;
}

int warehouseTool() {
    return currentToolbox() && currentToolbox()->tool_in_use >= 0
               ? currentToolbox()->tool_in_use + ToolBoxTable::kFirstToolNumber
               : 0;
}

// The values of #3000 onwards, in order.
std::vector<double> scriptValues(const QorControl& c, int mode, int warehouse, int value) {
    const ToolRecord& t = c.tools[c.currentTool];
    const PathPoint& at = c.lastCommandedPoint;
    const IntensityChannel& channel = c.intensityChannels[c.intensityChannel];
    std::vector<double> v = {double(c.currentTool),
                             double(mode),
                             at.x,
                             at.y,
                             at.z,
                             at.c * kDegreesPerRadian,
                             double(warehouse),
                             t.offset.x,
                             t.offset.y,
                             t.offset.z,
                             double(t.startOutput),
                             t.speedLimit,
                             t.useZ ? 1.0 : 0.0,
                             t.upZ,
                             t.approachZ,
                             t.downZ,
                             t.materialThickness,
                             t.upSpeed * kSecondsPerMinute,
                             t.approachSpeed * kSecondsPerMinute,
                             t.downSpeed * kSecondsPerMinute,
                             double(t.outputCount)};
    for (int i = 0; i < ToolRecord::kOutputs; ++i) {
        v.insert(v.end(), {double(t.outputs[i]), t.onDelays[i], t.offDelays[i]});
    }
    v.insert(v.end(), {channel.spindleDefaultDirection ? 1.0 : 0.0, double(channel.spindleDirectionOutput),
                       t.startDelay, t.stopDelay, t.hasStart ? 1.0 : 0.0, t.activateRadius, double(value)});
    return v;
}

void setScriptVariables(QorControl& c, int mode, int warehouse, int value) {
    const std::vector<double> values = scriptValues(c, mode, warehouse, value);
    if (g_last_script_tool == c.currentTool && warehouse == c.lastScriptWarehouseTool &&
        g_tool_script_vars.size() == values.size()) {
        for (int n = kFirstScriptVariable + 1; n < kFirstKeptVariable; ++n) {
            g_tool_script_vars[size_t(n - kFirstScriptVariable)].value =
                values[size_t(n - kFirstScriptVariable)];
        }
        return;
    }
    g_tool_script_vars.clear();
    for (size_t i = 0; i < values.size(); ++i) {
        g_tool_script_vars.push_back({kFirstScriptVariable + int(i), values[i]});
    }
    g_last_script_tool = c.currentTool;
    c.lastScriptWarehouseTool = warehouse;
}

// Clears the two marks however the run ends.
struct ScriptMarks {
    std::atomic<bool>& running;
    ~ScriptMarks() {
        running = false;
        g_tool_script_busy = false;
    }
};

}  // namespace

bool QorControl::runToolScript(int mode, int value) {
    if (currentTool < 0 || currentTool >= kTools || g_tool_script_busy.exchange(true)) {
        return false;
    }
    if (scriptRunning.exchange(true)) {
        g_tool_script_busy = false;
        return false;
    }
    ScriptMarks marks{scriptRunning};
    const std::string path = currentPrefs() ? scriptPath(*currentPrefs(), mode) : "";
    if (path.empty()) {
        return true;
    }
    const bool vbMark = hasVbMark(path);
    std::string toolPath = path;
    for (char& ch : toolPath) {
        if (ch == '#') {
            ch = char('0' + currentTool);
        }
    }
    ToolRecord& tool = tools[currentTool];
    if ((mode == kScriptSpindleOff || mode == kScriptSpindleOn) && tool.useSpindleScripts) {
        tool.spindleScriptOn = mode == kScriptSpindleOn;
    }
    if (mode == kScriptToolOn) {
        if (lastCommandedPoint.n == kLastCommandedPointRestarts) {
            mode = kScriptToolOnAgain;
        } else {
            getPosition(lastCommandedPoint);
        }
    }
    if (mode == kScriptHeadPark) {
        mode = kScriptToolOn + (isSecondHeadActive() ? 1 : 0);
        g_last_script_tool = -1;
    } else if (mode >= kScriptSpindleOff) {
        mode = mode == kScriptSpindleOn ? kScriptToolOn : kScriptToolOff;
        g_last_script_tool = -1;
    }
    setScriptVariables(*this, mode, warehouseTool(), value);
    lastCommandedPoint.n = 0;
    PathPoint start = restingPathPoint();
    getPosition(start);
    const bool spline = splineInterpolator;
    if (vbMark) {
        splineInterpolator = false;
    }
    const ScriptResult result = runScript(*this, toolPath.c_str(), g_tool_script_vars, start, vbMark);
    splineInterpolator = spline;
    if (result == ScriptResult::kCouldNotBuild) {
        const std::string message = "Cannot run " + path;
        fprintf(g_log_file, "%s\n", message.c_str());
        g_status_message.set(message.c_str());
        emergencyStop();
        return false;
    }
    return result == ScriptResult::kDone;
}
