// The seam through which the controller runs a program file (a tool script, a warehouse tool routine)
// without knowing the interpreter, which sits above it. The interpreter installs the runner at
// start-up; until then no script can be built.
#pragma once

#include "geometry/path_point.h"

#include <vector>

class QorControl;

// A numbered variable the script sees as #number.
struct ScriptVariable {
    int number;
    double value;
};

enum class ScriptResult { kDone, kFailed, kCouldNotBuild };

class ScriptRunner {
  public:
    virtual ~ScriptRunner() = default;
    // Builds the program of path (a drive path is mapped) as a nested program with the variables,
    // starting at start; vbMark: the script's file name begins with "vb_". Then runs it on the
    // controller: done when it ran to its end, failed when it stopped.
    virtual ScriptResult run(QorControl& controller, const char* path,
                             const std::vector<ScriptVariable>& variables, const PathPoint& start,
                             bool vbMark) = 0;
};

// The installed runner (none: none); the runner is not owned and must outlive its installation.
void installScriptRunner(ScriptRunner* runner);
ScriptRunner* installedScriptRunner();
// Through the installed runner; could-not-build when none is installed.
ScriptResult runScript(QorControl& controller, const char* path, const std::vector<ScriptVariable>& variables,
                       const PathPoint& start, bool vbMark);
