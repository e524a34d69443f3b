#include "commands/job_repetitions.h"

#include "app/status_button.h"
#include "commands/command_refusals.h"
#include "commands/job_execution_state.h"
#include "commands/operator_prompts.h"
#include "config/qorcontrol_prefs.h"
#include "jobs/job.h"
#include "settings/prefs_save_report.h"
#include "settings/settings_rules.h"

#include <memory>

namespace {

// The copies asked for: a number that is no number, and one below 2, is none; one beyond the int
// range is held at its end.
int repetitionCount(double answer) {
    return answer >= 2 ? settings_rules::truncatedInt(answer) : 0;
}

bool repetitionsRefused() {
    if (refusedWhileRunning()) {
        return true;
    }
    const std::shared_ptr<Job> job = currentJob();
    if (!job || job->state == kJobEmpty) {
        showRefusal("There is no current Job !");
        return true;
    }
    return false;
}

}  // namespace

void on_set_job_repetitions_activate(GtkAction*, gpointer) {
    if (repetitionsRefused()) {
        return;
    }
    const std::shared_ptr<QorControlPrefs> prefs = currentPrefs();
    // In double: a stored count at the int range's end must not overflow.
    double copiesLeft = double(prefs->job_repeat_max) - prefs->job_repeat_n + 1;
    if (!askDouble("Number of job repetitions =", &copiesLeft)) {
        copiesLeft = 0;
    }
    g_repetition_restart = false;
    g_job_restart_handler = nullptr;
    const int repetitions = repetitionCount(copiesLeft);
    const std::shared_ptr<QorControlPrefs> counted = editCurrentPrefs([repetitions](QorControlPrefs& edited) {
        edited.job_repeat_n = 1;
        edited.job_repeat_max = repetitions;
    });
    savePrefsOrTell(*counted);
    updateStatusButton();
}
