/*
 * Holds the single process-wide runner pointer in an atomic and forwards script requests to it.
 * Each request loads the pointer once, so the null test and the call use the same runner.
 */
#include "control/script_runner.h"

#include <atomic>

namespace {

std::atomic<ScriptRunner*> g_script_runner{nullptr};

}  // namespace

void installScriptRunner(ScriptRunner* runner) {
    g_script_runner = runner;
}

ScriptRunner* installedScriptRunner() {
    return g_script_runner;
}

ScriptResult runScript(QorControl& controller, const char* path, const std::vector<ScriptVariable>& variables,
                       const PathPoint& start, bool vbMark) {
    ScriptRunner* runner = g_script_runner;
    return runner ? runner->run(controller, path, variables, start, vbMark) : ScriptResult::kCouldNotBuild;
}
