// The job commands: what a remote caller learns of the current job, and how it pauses, resumes or
// stops the run. None waits for the job but the soft stop, which gives the machine up to 5 s to slow
// down. The job is taken with currentJob(), so a job the GUI replaces meanwhile lives on until the
// command is done; its cut list is walked while held (CutListGuard), its program's preview, actions
// and length under the program's busy mark (a reload rewrites them), the controller used under a
// ControllerUse.
#include "remote/ctrl_server.h"

#include "control/controller.h"
#include "control/controller_use.h"
#include "jobs/job.h"
#include "jobs/job_done_length.h"
#include "platform/clock.h"
#include "program/cnc_program.h"

#include <cstring>
#include <memory>

namespace {

constexpr double kSoftStopSpeed = 1;  // mm/s: slow enough to stop at once
constexpr int kSoftStopRounds = 20;   // of kSoftStopRoundMs: at most 5 s
constexpr double kSoftStopRoundMs = 250;
constexpr int kThicknessTool = 1;

// The current job when it exists for these commands: present and not empty.
std::shared_ptr<Job> jobCmdLoadedJob() {
    std::shared_ptr<Job> job = currentJob();
    return job && job->state != kJobEmpty ? job : nullptr;
}

// A stop raised while a work holds the machine is that work's to perform, at its next stop test or as it
// lets go. On the idle machine nobody would: the tools and spindles go off here, under a work hold of
// this thread's own. The hold is refused to a work that took the machine just after the stop found it
// idle, which meets the stop raised again, now as its own, and while the controller is replaced, which
// this thread must not wait for.
void stopLeavingNothingOn(QorControl& controller) {
    if (controller.emergencyStop()) {
        return;
    }
    if (const ControllerUse hold(ControllerHold::kWork); hold) {
        if (!hold->workMarked()) {
            hold->switchToolsOff();
        }
        return;
    }
    controller.emergencyStop();
}

// A reload on the window's thread rewrites the length under the program's busy mark.
double jobCmdProgramLength(CncProgram& program) {
    const CncProgram::BusyHold hold(program);
    return program.total_length;
}

}  // namespace

void CtrlServer::getJobName(CtrlConnection& connection) {
    if (const std::shared_ptr<Job> job = jobCmdLoadedJob()) {
        reply(connection, "OK: Job = '%s'", job->name);
    } else {
        reply(connection, "ERROR: No Job");
    }
}

// Sent as the job holds it (a drawing holds it negated), through single precision.
void CtrlServer::getJobMaterialThickness(CtrlConnection& connection) {
    if (const std::shared_ptr<Job> job = jobCmdLoadedJob()) {
        reply(connection, "OK: Thickness = %lg", double(float(job->thickness[kThicknessTool])));
    } else {
        reply(connection, "ERROR: Failed");
    }
}

void CtrlServer::getJobMaterialType(CtrlConnection& connection) {
    if (const std::shared_ptr<Job> job = jobCmdLoadedJob()) {
        reply(connection, "OK: Type = '%s'", job->materialTypeName());
    } else {
        reply(connection, "ERROR: Failed");
    }
}

void CtrlServer::getJobProgress(CtrlConnection& connection) {
    const ControllerUse controller;
    const std::shared_ptr<Job> job = jobCmdLoadedJob();
    if (!controller || !job) {
        reply(connection, "ERROR: Failed");
        return;
    }
    CncProgram* program = job->cnc_program.get();
    const JobDoneLength done = jobDoneLength(*job, controller.get());
    const double total = program ? jobCmdProgramLength(*program) : job->total_length;
    reply(connection, "OK: ElapsedTime=%.3lf Status=%d ExecCurveLen=%.3lf ExecPerim=%.3lf TotalPerim=%.3lf",
          job->run_time.seconds(false), job->state.load(), done.inPath, done.finished, total);
}

void CtrlServer::getJobNLines(CtrlConnection& connection) {
    int count = 0;
    if (const std::shared_ptr<Job> job = currentJob(); job && job->cnc_program) {
        count = job->cnc_program->buildPreview();
    } else if (job) {
        CutListGuard guard(*job);
        count = int(job->polylines.count);
    }
    reply(connection, "OK: NLines %d", count);
}

void CtrlServer::getJobLine(CtrlConnection& connection) {
    int n;
    if (!nextInt(n)) {
        reply(connection, "ERROR: No line sequence number");
        return;
    }
    const std::shared_ptr<Job> job = currentJob();
    if (!job) {
        reply(connection, "ERROR: No job loaded");
    } else if (n < 0) {
        reply(connection, "ERROR: Invalid line sequence number");
    } else if (CncProgram* program = job->cnc_program.get()) {
        PreviewPolyline line;
        bool found = false;
        {
            const CncProgram::BusyHold hold(*program);
            found = !program->preview.empty();
            if (found) {
                line = program->preview[size_t(n) % program->preview.size()];
            }
        }
        if (found) {
            sendPreviewPolyline(connection, line, n);
        } else {
            reply(connection, "ERROR: Invalid path sequence number");
        }
    } else {
        CutListGuard guard(*job);
        if (job->polylines.count) {
            sendJobPolyline(connection, *job->polylines[unsigned(n) % job->polylines.count]);
        } else {
            reply(connection, "ERROR: Invalid line sequence number");
        }
    }
}

void CtrlServer::getPageOffset(CtrlConnection& connection) {
    const std::shared_ptr<Job> job = jobCmdLoadedJob();
    const point3d offset = job ? job->page_origin : point3d{};
    reply(connection, "OK: %lf %lf", offset.x, offset.y);
}

void CtrlServer::isExecutingJob(CtrlConnection& connection) {
    const ControllerUse controller;
    const std::shared_ptr<Job> job = jobCmdLoadedJob();
    if (controller && controller->running && !controller->simulation && job && job->executing &&
        job->state == kJobExecuting) {
        reply(connection, "OK: Running Job %d", job->id);
    } else {
        reply(connection, "Not Running");
    }
}

void CtrlServer::pauseJob(CtrlConnection& connection) {
    setJobPaused(connection, true);
}

void CtrlServer::continueJob(CtrlConnection& connection) {
    setJobPaused(connection, false);
}

void CtrlServer::setJobPaused(CtrlConnection& connection, bool paused) {
    const ControllerUse controller;
    if (!controller || !controller->running) {
        reply(connection, "OK: Idle");
        return;
    }
    controller->paused = paused;
    reply(connection, paused ? "OK: Paused" : "OK: Continue");
}

// A soft stop pauses the run, lets the machine slow down, then ends the pause as an interrupted one,
// so the job-run worker leaves the job resumable instead of reporting a fault.
void CtrlServer::stopJob(CtrlConnection& connection) {
    const char* word = nextToken();
    if (!word || std::strcmp(word, "soft") != 0) {
        emergencyStop(connection);
        return;
    }
    if (const ControllerUse controller; controller) {
        const std::shared_ptr<Job> job = currentJob();
        if (controller->running && job && job->state == kJobExecuting) {
            job->stop_requested = true;
            if (job->cnc_program) {
                job->cnc_program->stop_request = true;
            }
            controller->paused = true;
            platform::Clock& clock = platform::currentClock();
            for (int round = 0; round < kSoftStopRounds && controller->currentSpeed > kSoftStopSpeed;
                 ++round) {
                clock.sleep(kSoftStopRoundMs);
            }
        }
        if (controller->paused && !controller->mustHome) {
            controller->stopRequested = true;
            controller->interruptRequested = true;
        }
    }
    reply(connection, "OK: Controlled stop");
}

// Every waiting command ends too, even one whose controller is not had yet or whose wait reads no stop.
void CtrlServer::emergencyStop(CtrlConnection& connection) {
    if (const ControllerUse controller; controller) {
        stopLeavingNothingOn(*controller.get());
    }
    endAllWorks();
    reply(connection, "OK: Stop");
}
