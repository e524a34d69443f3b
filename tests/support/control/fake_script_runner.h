// FakeScriptRunner: stands in for the interpreter behind the controller's script seam. Installed for
// its lifetime, it keeps every script it is asked to run (path, variables, start point, "vb_" mark)
// and answers as the test says; a test may have it call back into the controller meanwhile, as a
// running script would.
#pragma once

#include "control/script_runner.h"

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

struct ScriptRun {
    std::string path;
    std::vector<ScriptVariable> variables;
    PathPoint start;
    bool vbMark;
    // The value of #number; NaN when the script was not given it.
    double variable(int number) const;
};

class FakeScriptRunner : public ScriptRunner {
  public:
    FakeScriptRunner();
    ~FakeScriptRunner() override;
    FakeScriptRunner(const FakeScriptRunner&) = delete;
    FakeScriptRunner& operator=(const FakeScriptRunner&) = delete;

    ScriptResult run(QorControl& controller, const char* path, const std::vector<ScriptVariable>& variables,
                     const PathPoint& start, bool vbMark) override;

    ScriptResult answer = ScriptResult::kDone;
    // Runs inside each script run, after the run is kept.
    std::function<void(QorControl&)> during;
    std::vector<ScriptRun> runs;
};

}  // namespace testsupport
