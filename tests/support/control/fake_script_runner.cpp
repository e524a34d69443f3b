/*
 * Answers the controller's script requests from fields a test sets, and keeps what each run was
 * given for the test to look up afterwards.
 */
#include "tests/support/control/fake_script_runner.h"

#include <limits>

namespace testsupport {

// The first match counts when a number was given twice.
double ScriptRun::variable(int number) const {
    for (const ScriptVariable& v : variables) {
        if (v.number == number) {
            return v.value;
        }
    }
    return std::numeric_limits<double>::quiet_NaN();
}

FakeScriptRunner::FakeScriptRunner() {
    installScriptRunner(this);
}

FakeScriptRunner::~FakeScriptRunner() {
    installScriptRunner(nullptr);
}

ScriptResult FakeScriptRunner::run(QorControl& controller, const char* path,
                                   const std::vector<ScriptVariable>& variables, const PathPoint& start,
                                   bool vbMark) {
    runs.push_back({path, variables, start, vbMark});
    if (during) {
        during(controller);
    }
    // Read after the callback, so during can still change what this run returns.
    return answer;
}

}  // namespace testsupport
