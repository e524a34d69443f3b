/*
 * Keeps the job's cut list, pages and change marks in step, and hands the current job between
 * threads. With pages the cut list only borrows the lines of the current page, so turning a page
 * replaces the list, and the destructor frees lines through the pages. Moving the job ends in
 * markChanged, which drops the cached box and counts the length again.
 */
#include "jobs/job.h"

#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "program/cnc_program.h"

#include <cmath>

JobStatusReporter* g_job_status_reporter = nullptr;
std::shared_ptr<Job> g_current_job;

std::shared_ptr<Job> currentJob() {
    // A plain copy of the pointer would race with a store from another thread.
    return std::atomic_load(&g_current_job);
}

void setCurrentJob(std::shared_ptr<Job> job) {
    std::atomic_store(&g_current_job, std::move(job));
}

const char* jobStateLabel(int state) {
    static const char* const kLabels[] = {"Empty", "Ready", "Executing", "Error", "Done"};
    return state >= kJobEmpty && state <= kJobDone ? kLabels[state] : "";
}

Job::Job() = default;

Job::~Job() {
    if (state == kJobExecuting || state == kJobError) {
        // Reported before anything is deleted, as the reporter is handed the job itself.
        reportStatus(kJobCancelEvent, nullptr, -1);
    }
    // The cut list repeats pointers the pages own, so deleting through both would free the current
    // page's lines twice.
    if (pages.count) {
        col_list_node* node = pages.first;
        // Counted, not run to a null link: the list is a ring, as nextPage relies on.
        for (int i = 0; i < pages.count; ++i, node = node->next) {
            JobPage* page = JobPageList::data_of(node);
            page->polylines.walk([](Polyline* polyline) { delete polyline; });
            delete page;
        }
    } else {
        polylines.walk([](Polyline* polyline) { delete polyline; });
    }
    contours.walk([](Polyline* polyline) { delete polyline; });
    pages.clear();
}

void Job::reportStatus(JobEvent event, QorControl* controller, int cause) {
    // The destructor passes no controller, hence the null test.
    if (no_report || simulation || (controller && controller->simulation) || !g_job_status_reporter) {
        return;
    }
    g_job_status_reporter->report(*this, event, controller, cause);
}

void Job::addPolyline(Polyline* polyline, int tool, double speed, int comp_side, int work_offset) {
    polyline->comp_side = comp_side;
    polyline->tool = tool;
    if (work_offset >= 1 && work_offset <= 6) {
        polyline->work_offset = work_offset;
    }
    if (speed > 0) {
        polyline->speed = speed;
    }
    const bool closed = isClosedPolyline(*polyline);
    if (currentPrefs() && currentPrefs()->circulate_closed_ccw && closed && polyline->signedArea() < 0) {
        polyline->reverse();
    }
    if (tool == -1 && polyline->n_points > 2 && closed) {
        contours.append(polyline);
    } else {
        polylines.append(polyline);
        if (state == kJobEmpty) {
            state = kJobReady;
        }
    }
    polyline->boundingBox(polyline->box_min, polyline->box_max);
    changed = true;
}

void Job::showCurrentPage() {
    // Copies pointers, not lines: a change to a line shows in its page too, but a line added to
    // the cut list does not reach the page.
    polylines = pages.get_current()->polylines;
    changed = true;
}

void Job::firstPage() {
    if (pages.count) {
        pages.current = pages.first;
        showCurrentPage();
    }
}

void Job::nextPage() {
    if (pages.count) {
        pages.current = pages.current->next;
        showCurrentPage();
    }
}

void Job::rewind() {
    if (cnc_program) {
        cnc_program->reset();
    }
    polylines.walk([](Polyline* polyline) { polyline->done = false; });
    resume_length = 0;
    run_time.restart();
    state = kJobReady;
}

void Job::clearBox() {
    box_min = point3d{};
    box_max = point3d{};
}

void Job::markChanged() {
    markEdited();
    clearBox();
    recountTotalLength();
    if (state == kJobDone) {
        state = kJobError;
    }
}

void Job::translate(const point3d& delta) {
    if (cnc_program) {
        cnc_program->translate(delta);
    } else {
        polylines.walk([&](Polyline* polyline) { polyline->translate(delta); });
    }
    markChanged();
}

bool Job::usesAxis(int axis) const {
    if (!cnc_program) {
        return false;
    }
    const double low = cnc_program->abc_min[axis], high = cnc_program->abc_max[axis];
    // An axis held at one angle, say 45 to 45, does not count as used; 0 to 90 does, and so does
    // an extent that is NaN.
    return std::isnan(low) || std::isnan(high) || low != high;
}
