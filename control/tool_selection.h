// The process-wide state of tool selection, the second head and the tool scripts. It outlives any one
// controller: a rebuilt controller goes on with the same script variables.
#pragma once

#include "control/script_runner.h"

#include <atomic>
#include <vector>

// The variables #3000 to #3036 of the last tool script, kept for the next one of the same tool.
extern std::vector<ScriptVariable> g_tool_script_vars;
// The tool g_tool_script_vars was built for; -1 none.
extern int g_last_script_tool;
// Taken (test-and-set) while a tool script runs, and while the two-heads mode is being switched: a
// script calling back into the controller, or a second thread, is refused meanwhile.
extern std::atomic<bool> g_tool_script_busy;
extern std::atomic<bool> g_two_heads_busy;
