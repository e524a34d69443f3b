// Loading a job file into the main window: the file entry, loadJobFile and the open command.
#include "app/job_displays.h"
#include "app/message_window.h"
#include "app/start_options.h"
#include "app/status_button.h"
#include "app/status_text.h"
#include "app/view_commands.h"
#include "app/widget_lookup.h"
#include "app/work_area_view.h"
#include "app/worker_threads.h"
#include "commands/command_refusals.h"
#include "commands/exec_time_estimate.h"
#include "commands/file_prompt.h"
#include "commands/job_execution_state.h"
#include "commands/job_file.h"
#include "commands/job_file_steps.h"
#include "commands/workpiece_rotation.h"
#include "config/qorcontrol_prefs.h"
#include "dialogs/dialog_layout.h"
#include "jobs/job.h"
#include "platform/program_log.h"
#include "remote/ctrl_server.h"
#include "remote/remote_shared_area_client.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

void jobFileSendBorder(const QorControlPrefs& prefs, const Job& job) {
    if (!prefs.shared_wa_enabled || !g_remote_shared_area_client || g_command_server.load()) {
        return;
    }
    std::vector<const Polyline*> contours;
    for (unsigned i = 0; i < job.contours.count; ++i) {
        contours.push_back(job.contours[i]);
    }
    g_remote_shared_area_client->setSharedWorkingAreaBorder(contours);
}

bool jobFileShareRequested(const QorControlPrefs& prefs) {
    CtrlServer* server = g_command_server.load();
    return prefs.shared_wa_enabled && g_remote_shared_area_client && server &&
           server->countSharedWorkingAreas() > 0;
}

namespace {

// The reason goes under the message: "Error reading job file." alone leaves the operator guessing.
std::string jobFileLoadFailure(const Job& job) {
    std::string text = catalogueText(kTextDomain, "Error reading job file.");
    if (!job.load_failure.empty()) {
        text += "\n" + job.load_failure + ".";
        const size_t first = text.size() - job.load_failure.size() - 1;
        text[first] = char(std::toupper(static_cast<unsigned char>(text[first])));
    }
    return text;
}

// The failure told of the last load that failed. A remote load's message does not wait for the
// operator, so it would stand over the job a later good load brings: that load takes it away.
std::string g_shown_load_failure;

void showLoadOutcome(const Job& job) {
    if (job.state != kJobEmpty) {
        hideMessageShowing(g_shown_load_failure);
        g_shown_load_failure.clear();
        if (!job.unread_reason.empty()) {
            // The job runs without what could not be read: the operator is told, and answers when he
            // has read it, while a remote client that loaded the job is answered at once.
            showNotice(("Warning: " + job.unread_reason + ".").c_str());
        }
        return;
    }
    g_shown_load_failure = jobFileLoadFailure(job);
    showMessage(g_shown_load_failure.c_str(), false, true, false);
}

std::shared_ptr<Job> jobFileRead(const QorControlPrefs& prefs, const char* path) {
    std::shared_ptr<Job> job = Job::fromFile(path);
    if (!job) {
        return job;
    }
    if (!job->server_message.empty()) {
        showMessage(job->server_message.c_str(), true, true, false);
    }
    showLoadOutcome(*job);
    jobFileSendBorder(prefs, *job);
    return job;
}

}  // namespace

GtkWidget* jobFileEntryOrExit() {
    GtkWidget* entry = g_main_window ? lookup_widget(g_main_window, "file_entry") : nullptr;
    if (!entry) {
        std::fprintf(g_log_file, "Cannot find file entry.\n");
        std::fflush(g_log_file);
        std::exit(1);
    }
    return entry;
}

bool jobFileRefusedOnSlaveHead() {
    const std::shared_ptr<QorControlPrefs> prefs = currentPrefs();
    if (prefs->shared_wa_enabled && prefs->shared_wa_slave) {
        showRefusal("Multi-Head Slave Mode !");
        return true;
    }
    return false;
}

void loadJobFile(const char* path) {
    gtk_entry_set_text(GTK_ENTRY(jobFileEntryOrExit()), path);
    on_file_entry_activate(nullptr, nullptr);
    g_autostart_blocked = false;
}

void on_file_entry_activate(GtkEntry*, gpointer data) {
    if (refusedWhileRunning() || jobFileRefusedOnSlaveHead()) {
        return;
    }
    const std::string path = gtk_entry_get_text(GTK_ENTRY(jobFileEntryOrExit()));
    const std::shared_ptr<QorControlPrefs> prefs = currentPrefs();
    g_autostart_blocked = false;
    discardCurrentJob();  // clears the selection and the mouse mode too
    // The old job's share and running time go with it, also while a failed load's message waits.
    updateStatusButton();
    followCurrentJob();
    setCurrentJob(jobFileRead(*prefs, path.c_str()));
    if (jobFileShareRequested(*prefs)) {
        on_calculate_exec_time_activate(nullptr, nullptr);
    }
    updateStatusButton();
    showLoadedJobView();
    if (GPOINTER_TO_INT(data) != 1) {
        on_clear_workpiece_rotation_activate(nullptr, nullptr);
    }
    g_material_measured = false;
}

void on_open_file_activate(GtkAction*, gpointer) {
    if (refusedWhileRunning() || jobFileRefusedOnSlaveHead()) {
        return;
    }
    const char* chosen = askFileName(catalogueText(kTextDomain, "Open file ?"), "*", true, "*");
    // The chooser's nested main loop runs remote requests, which may have started a job meanwhile.
    if (chosen && !refusedWhileRunning()) {
        const std::string path = chosen;
        g_exit_after_run = false;
        loadJobFile(path.c_str());
    }
    setStatusText(nullptr);
}

void on_open_button_clicked(GtkAction*, gpointer) {
    on_open_file_activate(nullptr, nullptr);
}

void on_load_table_image_activate(GtkAction*, gpointer) {}
