// The builders of the actions that steer the run: jumps, loops, subroutines, scripts, subprograms,
// checkpoints, the end of a program and the loading of another. Branches wait in `branches` until
// the reader has seen every label.
#include "config/qorcontrol_prefs.h"
#include "program/cnc_program.h"
#include "program/flow_actions.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

constexpr size_t kFileNameKept = 511;  // characters

std::string fileName(const std::string& name) {
    return name.substr(0, kFileNameKept);
}

// A negative label counts back from the current block, never below block 0.
int labelOf(int label, int block) {
    return label < 0 ? int(std::max<int64_t>(int64_t(block) + label, 0)) : label;
}

}  // namespace

void CncProgram::addJump(int label) {
    addBranch<jumpAction>(labelOf(label, curr.n), -1, -1, true, -1);
}

void CncProgram::addConditionalJump(int label, int sensor, bool on_st, int analog) {
    addBranch<jumpAction>(labelOf(label, curr.n), sensor, analog, on_st, -1);
}

void CncProgram::addBusJump(int label, int bus_id, int sensor, bool on_st, int analog) {
    if (bus_id >= 0 && sensor >= 0) {
        addBranch<jumpAction>(label, sensor, analog, on_st, bus_id);
    }
}

void CncProgram::addLoop(int label, int n_repeats) {
    addBranch<loopAction>(labelOf(label, curr.n), n_repeats);
}

void CncProgram::addSubroutineCall(int label) {
    addBranch<subroutineAction>(label, true);
}

void CncProgram::addSubroutineReturn() {
    addAction<subroutineAction>(-1, false);
}

void CncProgram::addExternalScript(int label, float arg1, float arg2, float arg3) {
    auto* script = addAction<externalScriptAction>(label, arg1, arg2, arg3);
    if (label > 0) {
        branches.push_back(script);
    }
}

void CncProgram::addSubprogram(const char* filename, const std::vector<double>& params) {
    total_length += addAction<subprogramAction>(fileName(filename).c_str(), params)->progressLength();
}

// The subprogram may move the head anywhere. The program writes '/' between folder and file.
void CncProgram::addNumberedSubprogram(int number, const double params[4]) {
    const std::string name =
        std::string(currentPrefs()->cnc_subprograms_dir) + "/subprogram" + std::to_string(number) + ".cnc";
    addSubprogram(name.c_str(), std::vector<double>(params, params + 4));
    forgetPosition();
}

// The cycle's program is named by the preference with "#" standing for the cycle's digit.
void CncProgram::addCycleHole() {
    std::string name = currentPrefs()->canned_cycles_prg;
    std::replace(name.begin(), name.end(), '#', char('0' + cycle));
    addSubprogram(name.c_str(), std::vector<double>(cycle_params, cycle_params + kCycleParams));
}

void CncProgram::addLoadProgram(bool start, int server_id, const char* filename) {
    addAction<loadProgramAction>(server_id, start, fileName(filename).c_str());
}

// A nested program runs under the checkpoint of its caller.
void CncProgram::addCheckpoint(bool enabled) {
    if (!nested) {
        addAction<checkpointAction>(enabled, false);
    }
}

void CncProgram::addAbort(bool force_emergency) {
    addAction<abortAction>(nested, force_emergency);
}
