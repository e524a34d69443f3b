#include "commands/multi_head.h"

#include "app/controller_not_ready.h"
#include "app/head_area_registration.h"
#include "app/message_window.h"
#include "app/widget_lookup.h"
#include "app/work_area_view.h"
#include "app/worker_threads.h"
#include "commands/homing_commands.h"
#include "commands/job_execution.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "dialogs/dialog_layout.h"
#include "jobs/job.h"
#include "remote/ctrl_server.h"
#include "settings/prefs_save_report.h"

#include <cstdio>
#include <memory>

namespace {

void setMasterJobFileEntry(const char* text) {
    GtkWidget* entry = g_main_window ? lookup_widget(g_main_window, "file_entry") : nullptr;
    if (entry) {
        gtk_entry_set_text(GTK_ENTRY(entry), text);
    }
}

// Homes an unreferenced machine (re-enabling drives that keep their home offsets may be enough);
// false when the controller is not ready afterwards.
bool slaveHeadReady() {
    homeIfNeeded();
    return referencedAndReady();
}

// The master's lines are fetched before the old job goes: a head that is its own master (a one-head
// test bench) serves them from its current job.
void takeOverMasterJob(int number) {
    std::shared_ptr<Job> job = Job::fromMaster(number);
    discardCurrentJob();
    setCurrentJob(job);
    char title[64];
    std::snprintf(title, sizeof title, "[Master/slave job %d]", job->id);
    setMasterJobFileEntry(title);
    if (job->state == kJobEmpty) {
        registerHeadOnSharedArea(true, false);
        setMasterJobFileEntry("");
    } else if (job->state == kJobReady) {
        on_start_activate(nullptr, nullptr);
        char text[160];
        std::snprintf(text, sizeof text, catalogueText(kTextDomain, "Slave Mode: Executing Master Job %d"),
                      number);
        showMessage(text, true, false, false);
    }
}

bool slaveItemChecked(GtkAction* action) {
    return action && gtk_toggle_action_get_active(GTK_TOGGLE_ACTION(action));
}

}  // namespace

void runMasterJob(int number, const point3d&, const point3d&) {
    if (g_master_job_in_progress || !g_controller || g_controller->running) {
        return;
    }
    g_master_job_in_progress = true;
    if (slaveHeadReady()) {
        takeOverMasterJob(number);
    }
    g_master_job_in_progress = false;
}

void on_multi_head_swa_slave_activate(GtkAction* action, gpointer) {
    const bool allowed = currentPrefs()->shared_wa_enabled && !g_command_server.load();
    const bool slave = allowed && slaveItemChecked(action);
    // The shared-area client reads the mode on its own thread: published whole.
    const std::shared_ptr<QorControlPrefs> prefs =
        editCurrentPrefs([slave](QorControlPrefs& edited) { edited.shared_wa_slave = slave; });
    if (!allowed) {
        if (slaveItemChecked(action)) {
            gtk_toggle_action_set_active(GTK_TOGGLE_ACTION(action), FALSE);
        }
        return;
    }
    savePrefsOrTell(*prefs);
    discardCurrentJob();
}
