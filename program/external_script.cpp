// The program's outside script: qorcontrol_external_script.bat of the subprogram folder, run with
// /bin/sh and the action's values as thirteen separate arguments (no shell line is ever made from
// them, so a folder name cannot run anything). Exit code 1 takes the action's jump; any code but 0
// and 1, a script that cannot start and one killed by a signal stop the run.
//
// A program downloaded from the production server may not start outside programs on this computer
// (the server's reply would otherwise run commands here): the action is refused and stops the run,
// unless the build option QOR_ALLOW_DOWNLOADED_COMMANDS allows it.
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/program_log.h"
#include "program/action_context.h"
#include "program/flow_actions.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string formatted(const char* format, double value) {
    char text[64];
    snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

bool externalScriptAction::downloadedAllowed() {
#ifdef QOR_ALLOW_DOWNLOADED_COMMANDS
    return true;
#else
    return false;
#endif
}

bool externalScriptAction::execute(QorControl*, ActionContext* context) {
    if (context->downloaded && !downloadedAllowed()) {
        fprintf(g_log_file, "N%d - External command refused: the program came from the production server\n",
                N);
        return true;
    }
    const PathPoint& at = context->curr_pos;
    const std::vector<std::string> argv = {
        platform::mapPath(std::string(currentPrefs()->cnc_subprograms_dir) + '\\' +
                          "qorcontrol_external_script.bat"),
        formatted("%.10g", arg1),
        formatted("%.10g", arg2),
        formatted("%.10g", arg3),
        std::to_string(context->selected_tool),
        formatted("%f", at.x),
        formatted("%f", at.y),
        formatted("%f", at.z),
        formatted("%f", at.a),
        formatted("%f", at.b),
        formatted("%f", at.c),
        std::to_string(N)};
    fflush(nullptr);
    const int code = platform::runProgram(argv);
    if (code != 0 && code != 1) {
        fprintf(g_log_file, "N%d - Error executing external command \n", N);
        return true;
    }
    if (L_block_nr > 0 && target && code == 1) {
        context->jump_target = target;
        context->jump_block = L_block_nr;
    }
    return passOver();
}
