// Starting a job's run: the checks every run passes, a program job's run, and the bookkeeping of done
// lines and pages that the drawing run (job_run.cpp) relies on.
#include "jobs/job.h"
#include "jobs/job_run.h"
#include "jobs/shared_area_client.h"

#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "platform/program_log.h"
#include "program/cnc_program.h"

namespace {

// The controller keeps tool records 0 to 5 only; a line of a higher tool has no record to cut with.
int firstToolBeyondHeads(PolylineArray& list) {
    int found = 0;
    list.walk([&](Polyline* polyline) {
        if (!found && polyline->tool >= QorControl::kTools) {
            found = polyline->tool;
        }
    });
    return found;
}

int firstToolBeyondHeads(Job& job) {
    int found = firstToolBeyondHeads(job.polylines);
    col_list_node* node = job.pages.first;
    for (int i = 0; !found && i < job.pages.count; ++i, node = node->next) {
        found = firstToolBeyondHeads(JobPageList::data_of(node)->polylines);
    }
    return found;
}

// The length of the lines a run before has cut: a resumed run goes on from the share it reached.
double doneLength(const PolylineArray& list) {
    double done = 0;
    for (unsigned i = 0; i < list.count; ++i) {
        done += list[i]->done ? list[i]->length() : 0;
    }
    return done;
}

bool runProgram(Job& job, QorControl& controller) {
    if (!job.cnc_program) {
        return false;
    }
    job.state = kJobExecuting;
    job.reportStatus(kJobStartEvent, nullptr, -1);
    job.run_time.begin(controller);
    const bool completed = job.cnc_program->run(&controller);
    job.state = completed ? kJobDone : kJobError;
    job.reportStatus(completed ? kJobFinishEvent : kJobStopEvent, &controller, -1);
    return completed;
}

}  // namespace

bool Job::execute(QorControl* controller) {
    stop_requested = false;
    if (state == kJobEmpty || (!polylines.count && !cnc_program) || !controller ||
        controller->checkStop(true)) {
        return false;
    }
    if (const int tool = firstToolBeyondHeads(*this)) {
        fprintf(g_log_file, "Job refused: tool %d has no head tool record (1 to 5)\n", tool);
        return false;
    }
    done_length = doneLength(polylines);
    current_work_offset = 0;
    last_done_id = -1;
    if (currentPrefs()->shared_wa_enabled) {
        {
            // The command server reads these boxes for the master.
            std::lock_guard<std::mutex> lock(cut_list_mutex);
            polylines.walk(
                [](Polyline* polyline) { polyline->boundingBox(polyline->box_min, polyline->box_max); });
        }
        state = kJobExecuting;
        executing = true;
        const bool granted = waitForWorkingArea(controller);
        executing = false;
        if (!granted) {
            return false;
        }
    }
    const bool completed = is_drawing ? JobRun(*this, *controller).run() : runProgram(*this, *controller);
    run_time.end();
    return completed;
}

bool Job::isLastPage() const {
    return !pages.count || pages.current == pages.first->prev;
}

void Job::markDone(Polyline& polyline) {
    polyline.done = true;
    last_done_id = polyline.id;
    if (slave_job && g_shared_area_client) {
        g_shared_area_client->markPolylineDone(polyline.id);
    }
}
