/*
 * Carries out job requests on the GTK side by calling the same commands the window uses.
 * handleServerJobRequest serves a waiting connection first and otherwise acts on its code, while
 * the idle functions each pass one request on. Deferred requests and idleStartJob give way to a
 * running controller; opening and downloading by the idle functions make no such check here.
 */
#include "app/remote_job.h"

#include "app/layout_mode.h"
#include "app/message_window.h"
#include "app/work_area_view.h"
#include "commands/job_execution.h"
#include "commands/job_file.h"
#include "commands/server_job_commands.h"
#include "control/controller.h"
#include "remote/ctrl_server.h"
#include "remote/job_request.h"
#include "remote/remote_request.h"

#include <gtk/gtk.h>

namespace {

constexpr int kRemoteNextQueuedJob = -1;

bool remoteJobControllerRuns() {
    const QorControl* controller = g_controller;
    return controller && controller->running;
}

bool remoteJobShowsMainWindow() {
    return g_layout_mode > 0 && g_main_window;
}

void remoteJobRaiseMainWindow() {
    if (remoteJobShowsMainWindow()) {
        gtk_window_deiconify(GTK_WINDOW(g_main_window));
        // The GDK window is null until the widget is realized, so there may be nothing to raise
        // yet.
        if (g_main_window->window) {
            gdk_window_raise(g_main_window->window);
        }
    }
}

}  // namespace

void handleServerJobRequest(int code) {
    // A waiting connection takes precedence and code is then ignored. The pointer is cleared even
    // without a command server, so the same request is not taken up again on a later call.
    if (CtrlConnection* const request = g_remote_request) {
        if (CtrlServer* const server = g_command_server) {
            server->openJobFile(*request);
        }
        g_remote_request = nullptr;
        return;
    }
    remoteJobRaiseMainWindow();
    // Checked after raising the window: during a run the window still comes forward, but the job
    // stays untouched.
    if (remoteJobControllerRuns()) {
        return;
    }
    if (code == kNextServerJobRequest) {
        downloadNextJob(kRemoteNextQueuedJob, true);
    } else if (code == kReloadJobFileRequest) {
        on_file_entry_activate(nullptr, nullptr);
    } else {
        return;
    }
    if (remoteJobShowsMainWindow()) {
        gtk_window_present(GTK_WINDOW(g_main_window));
    }
}

void idleOpenJobFile(const std::string& path) {
    // The server waits for this load, and every other client with it: a failure answers the client
    // ("ERROR: Failed", the reason in the log) and leaves its message on screen without waiting.
    const MessagesWithoutWait answerAtOnce;
    loadJobFile(path.c_str());
}

void idleDownloadServerJob(int job) {
    downloadNextJob(job, true);
}

void idleStartJob() {
    const QorControl* controller = g_controller;
    if (controller && !controller->running) {
        on_start_activate(nullptr, nullptr);
    }
}
