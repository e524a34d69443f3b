// openJobFile, downloadServerJob and startJob: loading and starting a job are the operator commands'
// work, so they run on the GTK thread while the command waits. A load that opens a dialog (a
// production-server login) holds the reply until the operator has answered it; the GTK thread goes on
// drawing meanwhile, since only the server's thread waits.
#include "remote/job_request.h"

#include "control/controller.h"
#include "control/controller_use.h"
#include "jobs/job.h"
#include "remote/ctrl_server.h"
#include "remote/gui_port.h"
#include "remote/remote_request.h"

#include <strings.h>

#include <string>

namespace {

constexpr int kNextQueuedJob = -1;

bool jobRequestHasJob() {
    const std::shared_ptr<Job> job = currentJob();
    return job && job->state != kJobEmpty;
}

void jobRequestAnswerLoad(CtrlServer& server, CtrlConnection& connection, bool ran, const char* done) {
    server.reply(connection, "%s", ran && jobRequestHasJob() ? done : "ERROR: Failed");
}

// "-" names the current job's file; without a current job it is a file name like any other.
void jobRequestOpenFile(CtrlServer& server, CtrlConnection& connection) {
    const char* word = server.nextToken();
    if (!word) {
        server.reply(connection, "ERROR: No filename");
        return;
    }
    std::string path = word;
    if (path == "-") {
        if (const std::shared_ptr<Job> job = currentJob()) {
            path = job->name;
        }
    }
    GuiPort* const port = g_gui_port;
    const bool ran = remotePostAndWait(server, connection, [port, path] { port->loadJobFile(path); });
    jobRequestAnswerLoad(server, connection, ran, "OK: Open");
}

// A missing number and a word that is no number (NEXTJOB) both ask for the next queued job.
void jobRequestDownload(CtrlServer& server, CtrlConnection& connection) {
    int job = kNextQueuedJob;
    server.nextInt(job);
    GuiPort* const port = g_gui_port;
    const bool ran = remotePostAndWait(server, connection, [port, job] { port->downloadServerJob(job); });
    jobRequestAnswerLoad(server, connection, ran, "OK: Download");
}

// On the GTK thread: the start is posted, so the command is answered before any question the start
// asks the operator. One reply, so the client stays in step.
void jobRequestStart(CtrlServer& server, CtrlConnection& connection) {
    if (!jobRequestHasJob()) {
        server.reply(connection, "ERROR: No Job");
        return;
    }
    if (!remotePost([](GuiPort& port) { port.startJob(); })) {
        server.notServed(connection);
        return;
    }
    server.reply(connection, "OK: Start Job");
}

}  // namespace

void CtrlServer::openJobFile(CtrlConnection& connection) {
    const char* word = connection.command_word ? connection.command_word : "";
    if (strcasecmp(word, "openJobFile") == 0) {
        jobRequestOpenFile(*this, connection);
    } else if (strcasecmp(word, "downloadServerJob") == 0) {
        jobRequestDownload(*this, connection);
    } else if (strcasecmp(word, "startJob") == 0) {
        jobRequestStart(*this, connection);
    } else {
        reply(connection, "ERROR: Invalid remote command");
    }
}

// The start is answered by openJobFile on the GTK thread (handleServerJobRequest finds this
// connection as the pending request); this command adds no line of its own.
void CtrlServer::queueJobCommand(CtrlConnection& connection) {
    {
        const ControllerUse controller;
        if (controller && controller->running) {
            reply(connection, "ERROR: Controller is running");
            return;
        }
    }
    GuiPort* const port = g_gui_port;
    if (!port) {
        notServed(connection);
        return;
    }
    // Given up on (the server stops), the work must not fall through to a deferred request's reload.
    remotePostAndWait(*this, connection, [port, &connection] {
        if (g_remote_request == &connection) {
            port->serverJobRequest(kReloadJobFileRequest);
        }
    });
}
