// The production server's jobs in the main window: the download, its login and the menu items.
#include "commands/server_job_commands.h"

#include "app/message_window.h"
#include "app/status_button.h"
#include "app/status_text.h"
#include "app/view_commands.h"
#include "app/widget_lookup.h"
#include "app/worker_threads.h"
#include "commands/command_refusals.h"
#include "commands/exec_time_estimate.h"
#include "commands/job_execution.h"
#include "commands/job_execution_state.h"
#include "commands/job_file_steps.h"
#include "commands/operator_prompts.h"
#include "commands/selection_commands.h"
#include "commands/workpiece_rotation.h"
#include "config/qorcontrol_prefs.h"
#include "dialogs/dialog_layout.h"
#include "dialogs/dialog_registry.h"
#include "dialogs/login_dialog.h"
#include "jobs/job.h"
#include "platform/program_log.h"
#include "remote/prod_server.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr int kServerHttpNoContent = 204;
constexpr int kServerHttpUnauthorized = 401;
constexpr int kServerHttpNotFound = 404;

// Set from before the login until the download's end, so that a download asked for meanwhile (a
// timer or the command server while a dialog or message runs the main loop) returns at once.
bool g_server_download_running = false;

// The catalogue's text with its one "%s" filled in.
// A login dialog without these widgets leaves the operator no way to log in.
GtkWidget* loginWidgetOrExit(const char* name) {
    GtkWidget* widget = g_login_dialog ? lookup_widget(g_login_dialog, name) : nullptr;
    if (!widget) {
        std::fprintf(g_log_file, "Error: Cannot find login dialog items !\n");
        std::fflush(g_log_file);
        std::exit(1);
    }
    return widget;
}

// The user name as the preferences hold it: 511 characters at most.
void setServerUser(QorControlPrefs& prefs, const char* name) {
    std::snprintf(prefs.username, sizeof prefs.username, "%s", name);
}

// Both variables set stand for the dialog: no operator is asked.
bool loginFromEnvironment(QorControlPrefs& prefs) {
    const char* user = std::getenv("QORPROD_USER");
    const char* password = std::getenv("QORPROD_PASS");
    if (!user || !password) {
        return false;
    }
    setServerUser(prefs, user);
    prefs.setServerPassword(password);
    return true;
}

void runLoginDialog(QorControlPrefs& prefs) {
    GtkWidget* server = loginWidgetOrExit("server_name");
    GtkWidget* user = loginWidgetOrExit("username_entry");
    GtkWidget* password = loginWidgetOrExit("password_entry");
    gtk_label_set_text(GTK_LABEL(server),
                       catalogueFormatted("Login into server: %s", prefs.userver_url).c_str());
    gtk_entry_set_text(GTK_ENTRY(user), prefs.username);
    gtk_entry_set_text(GTK_ENTRY(password), prefs.prod_server_password);
    gtk_widget_grab_focus(user);
    if (gtk_dialog_run(GTK_DIALOG(g_login_dialog)) == GTK_RESPONSE_OK) {
        setServerUser(prefs, gtk_entry_get_text(GTK_ENTRY(user)));
        prefs.setServerPassword(gtk_entry_get_text(GTK_ENTRY(password)));
    }
    // The preferences' run-time field is the password's only place.
    gtk_entry_set_text(GTK_ENTRY(password), "");
    gtk_widget_hide(g_login_dialog);
}

// The guards before a download: the job must not change under a run, and a slave head's jobs come
// from its master.
bool serverDownloadRefused(bool interactive) {
    if (controllerOrEstimateRunning()) {
        if (interactive) {
            showRefusal("Controller is running !");
        }
        return true;
    }
    return jobFileRefusedOnSlaveHead();
}

void showServerFailure(const Job& job, int material, bool interactive) {
    if (job.download_status == kServerHttpUnauthorized) {
        editCurrentPrefs([](QorControlPrefs& prefs) { prefs.setServerPassword(""); });
        showRefusal("Login error !");
    }
    if (material > 0 || job.download_status != kServerHttpNotFound) {
        const std::string text = job.server_message.empty()
                                     ? catalogueFormatted("Error downloading job: %s",
                                                          job.download_error ? job.download_error : "")
                                     : catalogueFormatted("Server report: %s", job.server_message.c_str());
        showMessage(text.c_str(), false, true, false);
    } else if (interactive) {
        showRefusal("There are no jobs pending on server !");
    }
}

void makeServerJobCurrent(const QorControlPrefs& prefs, std::shared_ptr<Job> job) {
    on_unselect_activate(nullptr, nullptr);
    discardCurrentJob();
    char text[2048];
    std::snprintf(text, sizeof text, "%s [material %d@%s]", prefs.userver_url, job->id, g_workplace_name);
    gtk_entry_set_text(GTK_ENTRY(jobFileEntryOrExit()), text);
    setCurrentJob(std::move(job));
    if (jobFileShareRequested(prefs)) {
        on_calculate_exec_time_activate(nullptr, nullptr);
    }
    showLoadedJobView();
    on_clear_workpiece_rotation_activate(nullptr, nullptr);
    if (prefs.work_areas_autostart && (prefs.workarea_enabled[0] || prefs.workarea_enabled[1])) {
        on_start_activate(nullptr, nullptr);
    }
}

// The exchange and what it leaves: false when the server had nothing pending, which ends the
// download without a word.
bool fetchServerJob(const QorControlPrefs& prefs, int material, bool interactive) {
    g_autostart_blocked = false;
    std::shared_ptr<Job> job = jobFromServer(prefs.userver_url, material);
    if (job->state == kJobReady) {
        makeServerJobCurrent(prefs, std::move(job));
        return true;
    }
    if (job->download_status == kServerHttpNoContent) {
        return false;
    }
    showServerFailure(*job, material, interactive);
    return true;
}

// What follows every answer but "nothing pending", with the current job, new or kept.
void finishServerDownload(const QorControlPrefs& prefs) {
    setStatusText(nullptr);
    updateStatusButton();
    if (const std::shared_ptr<Job> job = currentJob()) {
        if (!job->server_message.empty()) {
            showMessage(job->server_message.c_str(), true, true, false);
        }
        jobFileSendBorder(prefs, *job);
    }
    g_material_measured = false;
}

}  // namespace

void downloadNextJob(int material, bool interactive) {
    if (serverDownloadRefused(interactive) || g_server_download_running) {
        return;
    }
    // Taken before the login: its dialog runs the main loop, where a second download could start.
    g_server_download_running = true;
    const bool loggedIn = currentPrefs()->prod_server_password_given || askServerLogin();
    // Held after the login, so the download speaks with the user and password just given.
    const std::shared_ptr<const QorControlPrefs> prefs = currentPrefs();
    const bool answered = loggedIn && fetchServerJob(*prefs, material, interactive);
    g_server_download_running = false;
    if (answered) {
        finishServerDownload(*prefs);
    }
}

bool askServerLogin() {
    // The login is read into a copy, since its dialog runs the main loop, and the user and password are
    // then published with one edit: the record other threads hold is never written.
    QorControlPrefs login = *currentPrefs();
    login.setServerPassword("");
    if (!g_login_dialog) {
        g_login_dialog = create_login_dialog();
    }
    loginWidgetOrExit("server_name");
    loginWidgetOrExit("username_entry");
    loginWidgetOrExit("password_entry");
    if (!loginFromEnvironment(login)) {
        runLoginDialog(login);
    }
    editCurrentPrefs([&login](QorControlPrefs& prefs) {
        setServerUser(prefs, login.username);
        prefs.setServerPassword(login.prod_server_password);
    });
    return login.prod_server_password_given;
}

void on_download_from_server_activate(GtkAction*, gpointer) {
    if (refusedWhileRunning() || jobFileRefusedOnSlaveHead()) {
        return;
    }
    double material = 0;
    if (askDouble(catalogueText(kTextDomain, "Material ID [NOTE: part counting is DISABLED] ?"), &material)) {
        downloadNextJob(int(std::trunc(material)), true);
    }
}

void on_pool_server_jobs_activate(GtkAction*, gpointer) {
    downloadNextJob(-1, true);
}

void on_reload_job_from_server_activate(GtkAction*, gpointer) {
    const std::shared_ptr<Job> job = currentJob();
    if (!job || job->id <= 0) {
        showRefusal("No current server job !");
        return;
    }
    if (refusedWhileRunning()) {
        return;
    }
    // A geometry download is no server job of its own; the job it reloads may be one.
    const bool serverJob = job->server_job;
    downloadNextJob(job->id, true);
    if (const std::shared_ptr<Job> reloaded = currentJob()) {
        reloaded->server_job = serverJob;
    }
}

void on_clear_server_jobs_queue_activate(GtkAction*, gpointer) {
    if (refusedWhileRunning()) {
        return;
    }
    if (!currentPrefs()->prod_server_password_given && !askServerLogin()) {
        return;
    }
    const std::shared_ptr<Job> job = currentJob();
    if (!job) {
        showRefusal("There is no active job.");
        return;
    }
    job->reportStatus(kJobClearQueueEvent, nullptr, -1);
    discardCurrentJob();
}

void on_username_entry_activate(GtkEntry*, gpointer) {
    gtk_widget_grab_focus(loginWidgetOrExit("password_entry"));
}

void on_login_password_entry_activate(GtkEntry*, gpointer) {
    gtk_dialog_response(GTK_DIALOG(g_login_dialog), GTK_RESPONSE_OK);
}
