#include "commands/setup_program_work_params.h"

#include "app/config_reload.h"
#include "app/gtk_iterations.h"
#include "commands/command_refusals.h"
#include "commands/homing_commands.h"
#include "config/prefs_paths.h"
#include "config/qorcontrol_prefs.h"
#include "platform/process.h"
#include "platform/program_log.h"
#include "settings/prefs_save_report.h"
#include "settings/settings_dialog_frame.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

gboolean reloadPreferencesWhenIdle(gpointer) {
    return reloadPreferences();
}

// The editor's exit status; the file goes in as "$1" after the configured command.
int runWorkParamEditor(const char* command, const std::string& prefsFile) {
    // The program log holds all that was written before the editor's own output.
    std::fflush(nullptr);
    return platform::runCommandLineWith(std::string(command) + " \"$1\"", {prefsFile});
}

}  // namespace

void on_working_parameters_activate(GtkAction*, gpointer) {
    if (refusedWhileRunning()) {
        return;
    }
    const std::shared_ptr<QorControlPrefs> configured = currentPrefs();
    if (!configured) {
        return;
    }
    if (std::strlen(configured->work_param_cmd) < 2) {
        on_settings_activate(nullptr, nullptr);
        return;
    }
    on_move_home_activate(nullptr, nullptr);
    runPendingIterations(16);
    // Taken after homing, whose iterations may have run a reload.
    const std::shared_ptr<QorControlPrefs> prefs = currentPrefs();
    // The editor works on the file: without the values in force there, it would edit older ones.
    if (!savePrefsOrTell(*prefs)) {
        return;
    }
    const int status = runWorkParamEditor(prefs->work_param_cmd, prefsFilePath());
    if (status != 0) {
        std::fprintf(g_log_file, "'%s' returned error status %d\n", prefs->work_param_cmd, status);
        showRefusal("Error changing working parameters.");
        return;
    }
    // A job started meanwhile through the command server keeps its controller: the reload waits for
    // its end instead of being lost.
    if (reloadPreferences()) {
        g_idle_add(reloadPreferencesWhenIdle, nullptr);
    }
}
