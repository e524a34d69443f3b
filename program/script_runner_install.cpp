// The interpreter as the controller's script runner: a tool script or a warehouse tool routine is
// read as a nested program and run on the controller that asked for it.
#include "control/script_runner.h"
#include "platform/paths.h"
#include "program/cnc_program.h"
#include "program/flow_control.h"

#include <memory>

namespace {

class CncScriptRunner : public ScriptRunner {
  public:
    ScriptResult run(QorControl& controller, const char* path, const std::vector<ScriptVariable>& variables,
                     const PathPoint& start, bool vbMark) override {
        CncVariableList presets;
        for (const ScriptVariable& v : variables) {
            presets.push_back({v.number, v.value});
        }
        const std::string file = platform::mapPath(path);
        auto program = std::make_unique<CncProgram>(file.c_str(), &presets, true, &start, vbMark);
        if (program->reading) {
            return ScriptResult::kCouldNotBuild;
        }
        return program->run(&controller) ? ScriptResult::kDone : ScriptResult::kFailed;
    }
};

}  // namespace

void installCncScriptRunner() {
    static CncScriptRunner runner;
    installScriptRunner(&runner);
}
