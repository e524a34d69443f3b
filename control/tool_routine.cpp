// The warehouse's load and unload programs, run through the script runner with the tool's data.
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "control/script_runner.h"
#include "control/status_message.h"
#include "control/tool_changes.h"
#include "platform/program_log.h"

#include <vector>

namespace {

constexpr int kFirstRoutineVariable = 1010;

std::vector<ScriptVariable> routineVariables(const QorControl& c, const ToolBoxEntry& entry,
                                             const point3d& position, int index, int mode, int value) {
    // The order here fixes the variable numbers: the 14 values become #1010 to #1023, so mode, the
    // fifth, is #1014. A value added or moved shifts those after it, and a fifteenth would collide
    // with #1024 below.
    const double values[] = {
        entry.rest_pos.x, entry.rest_pos.y,     entry.rest_pos.z,    double(index),
        double(mode),     double(entry.holder), entry.spindle_speed, entry.spindle_dir ? 1.0 : 0.0,
        entry.comp_r,     entry.comp_h,         position.x,          position.y,
        position.z,       entry.parameter};
    std::vector<ScriptVariable> variables;
    for (double v : values) {
        variables.push_back({kFirstRoutineVariable + int(variables.size()), v});
    }
    // An entry without a valid holder has no tool record to index, so #1024 to #1026 are left out.
    // In a load these are the offsets the record held before the new entry is applied, since
    // loadTool does that after the program.
    if (ToolBoxTable::isHolder(entry.holder)) {
        const point3d& offset = c.tools[entry.holder].offset;
        variables.push_back({1024, offset.x});
        variables.push_back({1025, offset.y});
        variables.push_back({1026, offset.z});
    }
    variables.push_back({1027, double(value)});
    return variables;
}

// A head with A or B cannot follow a program while the spline interpolator still drains its queue:
// the queue runs empty before and after, and the program runs without it.
class SplineOffForRotaryAxes {
  public:
    explicit SplineOffForRotaryAxes(QorControl& c) : c_(c) {
        const bool rotary =
            currentPrefs() && (currentPrefs()->enable_a_axis || currentPrefs()->enable_b_axis);
        // Remembered so that the destructor turns back on only what was turned off here; an
        // interpolator that was already off stays off.
        switchedOff_ = c.splineInterpolator && rotary;
        if (switchedOff_) {
            drain();
            c_.splineInterpolator = false;
        }
    }
    ~SplineOffForRotaryAxes() {
        if (switchedOff_) {
            drain();
            c_.splineInterpolator = true;
        }
    }
    SplineOffForRotaryAxes(const SplineOffForRotaryAxes&) = delete;
    SplineOffForRotaryAxes& operator=(const SplineOffForRotaryAxes&) = delete;

  private:
    void drain() {
        if (c_.driver) {
            c_.driver->waitQueueLevel(0);
        }
    }
    QorControl& c_;
    bool switchedOff_;
};

}  // namespace

bool runToolRoutine(ToolBoxTable& table, QorControl* controller, const point3d& position, int index, int mode,
                    int value) {
    if (!controller || !ToolBoxTable::isEntryIndex(index)) {
        return false;
    }
    QorControl& c = *controller;
    const ToolBoxEntry& entry = table.entries[index];
    const std::vector<ScriptVariable> variables = routineVariables(c, entry, position, index, mode, value);
    // The run starts from where the machine stands now, while position is where the change began;
    // the two differ when an unload program has moved the head before a load.
    PathPoint start = restingPathPoint();
    c.getPosition(start);
    const char* path = mode % 2 ? entry.load_script : entry.unload_script;

    // Declared before the run and alive until the return, so the queue is drained and the
    // interpolator restored on success and failure alike.
    SplineOffForRotaryAxes splineOff(c);
    // Selecting the bare head before a change also selects channel 0, so a holder on another
    // spindle needs its own channel selected again.
    if (ToolBoxTable::isHolder(entry.holder) && c.tools[entry.holder].spindleNumber != c.intensityChannel) {
        c.selectIntensityChannel(c.tools[entry.holder].spindleNumber);
    }
    const ScriptResult result = runScript(c, path, variables, start, false);
    if (result == ScriptResult::kCouldNotBuild) {
        fprintf(g_log_file, "Cannot execute tool routine %s !\n", path);
        g_status_message.set("Cannot execute tool routine !");
    }
    // On false the callers keep their bookkeeping: loadTool puts the previous tool in use back,
    // and unloadTool leaves the tool on its holder.
    return result == ScriptResult::kDone;
}
