/*
 * A tick passes three gates in turn: the setting, which ends the timer when off; the reasons to
 * wait, which leave the timer running; and the current job, which must be missing, empty or done.
 * The in-progress flag is raised before the job is looked at and lowered after the download, so a
 * tick that fires inside the download stops at the second gate.
 */
#include "app/prod_server_poll.h"

#include "app/refresh_timer_commands.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "dialogs/dialog_registry.h"
#include "jobs/job.h"

#include <algorithm>
#include <memory>

namespace {

constexpr unsigned kPollMsPerSecond = 1000;

// Windows in which the operator is busy: a fetch would change the job under them.
bool pollOperatorWindowShown() {
    for (GtkWidget* window : {g_settings_dialog, g_message_dialog, g_file_selection_dialog,
                              g_manual_controls_dialog, g_jog_dialog, g_login_dialog, g_value_dialog,
                              g_question_dialog, g_console_dialog, g_console_setup_dialog}) {
        if (window && GTK_WIDGET_VISIBLE(window)) {
            return true;
        }
    }
    return false;
}

// A slave head gets its work from its master, so it does not fetch for itself. A missing
// controller does not hold the poll back.
bool pollWaits(const QorControlPrefs& prefs) {
    const QorControl* controller = g_controller;
    return (prefs.shared_wa_enabled && prefs.shared_wa_slave) || g_server_poll_active ||
           (controller && controller->running) || pollOperatorWindowShown();
}

}  // namespace

gboolean onServerJobPollTimer(gpointer) {
    const std::shared_ptr<QorControlPrefs> prefs = currentPrefs();
    if (!prefs->enable_pool_server) {
        return FALSE;
    }
    if (pollWaits(*prefs)) {
        return TRUE;
    }
    g_server_poll_active = true;
    const std::shared_ptr<Job> job = currentJob();
    if (!job || job->state == kJobEmpty || job->state == kJobDone) {
        g_timer_commands.downloadNextJob(-1, false);
    }
    g_server_poll_active = false;
    return TRUE;
}

unsigned serverPollPeriodMs(int seconds) {
    // The clamp comes before the cast: -5 becomes 1 and gives 1000 ms, while casting first would
    // turn it into a huge unsigned number.
    return unsigned(std::max(seconds, 1)) * kPollMsPerSecond;
}
