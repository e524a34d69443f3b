// A drawing job's run: the set-up, the page passes over a working copy of the cut list, and the end
// of the page and of the run. The lines themselves are cut in job_run_polyline.cpp.
#include "jobs/job_run.h"

#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "geometry/tolerance.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

double gap(const point3d& a, const point3d& b) {
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z);
}

double environmentNumber(const char* name, double unset) {
    const char* text = std::getenv(name);
    return text ? std::atof(text) : unset;
}

// Out-of-range values are clamped: no tool number of the job reaches them either.
int environmentInteger(const char* name, int unset) {
    const char* text = std::getenv(name);
    return text ? int(std::clamp<long>(std::strtol(text, nullptr, 10), INT_MIN, INT_MAX)) : unset;
}

}  // namespace

bool JobRun::run() {
    setUp();
    Outcome outcome;
    while ((outcome = pagePass()) == Outcome::kGoOn && currentPrefs()->enable_roll_control &&
           !job_.isLastPage()) {
        CutListGuard guard(job_);
        job_.nextPage();
    }
    copy_.clear();
    return outcome == Outcome::kGoOn ? finish() : end(outcome);
}

void JobRun::setUp() {
    const std::shared_ptr<QorControlPrefs> prefsHeld = currentPrefs();
    const QorControlPrefs& prefs = *prefsHeld;
    if (prefs.vacuum_start_wait) {
        PathPoint here;
        c_.getPosition(here);
        c_.updateVacuumZones({here.x, here.y, here.z});
        c_.resetVacuumZones();
        c_.paused = true;
        c_.handlePause(false);
    }
    // The surface is the default work origin; the safe height clears it on the side home lies.
    surface_z_ = prefs.cnc_coordsys[prefs.default_coordsys].z;
    safe_z_ = prefs.home_pos.z;
    if (prefs.auto_z_control) {
        safe_z_ =
            surface_z_ + (prefs.home_pos.z >= surface_z_ ? prefs.auto_z_clearance : -prefs.auto_z_clearance);
    }
    job_.state = kJobExecuting;
    job_.executing = true;
    job_.reportStatus(kJobStartEvent, nullptr, -1);
    const ToolRecord& noTool = c_.tools[0];
    if (noTool.active && noTool.outputCount >= 1 &&
        c_.driver->readOutput(unsigned(noTool.outputs[0]), false)) {
        c_.headUp();
    }
    first_polyline_ = true;
    job_.run_time.begin(c_);
    c_.autoToolZ = true;  // the paths of a drawing use the tools' own Z handling
    discard_offset_ = {environmentNumber("QORCONTROL_DISCARD_X", 0),
                       environmentNumber("QORCONTROL_DISCARD_Y", 0),
                       environmentNumber("QORCONTROL_DISCARD_Z", 0)};
    discard_tool_ = environmentInteger("QORCONTROL_DISCARD_TOOL", -1);
    placeFirstPage();
}

// Where the material stands before the first page. A first page still to be fed is made to look
// fed from elsewhere, so that the first page pass feeds it.
void JobRun::placeFirstPage() {
    const std::shared_ptr<QorControlPrefs> prefsHeld = currentPrefs();
    const QorControlPrefs& prefs = *prefsHeld;
    const JobPage* page = job_.pages.currentPage();
    job_.page_origin = page ? page->origin : point3d{0, 0, 0};
    if (!prefs.roll_feed_first_page) {
        return;
    }
    if (page && job_.pages.current == job_.pages.first && !prefs.roll_use_cnc_program) {
        if (prefs.roll_x_direction) {
            job_.page_origin.x -= prefs.limit_max.x - prefs.limit_min.x;
        } else {
            job_.page_origin.y -= prefs.limit_max.y - prefs.limit_min.y;
        }
    } else {
        job_.page_origin.z -= kShortestLength;
    }
}

JobRun::Outcome JobRun::pagePass() {
    const JobPage* page = job_.pages.currentPage();
    if (currentPrefs()->enable_roll_control && page &&
        gap(job_.page_origin, page->origin) >= kShortestLength && !job_.rollFeed(c_, false)) {
        return Outcome::kStop;
    }
    c_.clock.yield();
    {
        CutListGuard guard(job_);
        copyCutList();
        placeCursorOnOwnArea();
    }
    return copy_.count ? walkPolylines() : Outcome::kGoOn;
}

void JobRun::copyCutList() {
    copy_ = job_.polylines;
    copy_.remove_if(nullptr, [](const Polyline* polyline, void*) { return int(polyline->disabled); });
    cut_phase_ = 0;
    if (copy_.count) {
        copy_.setCursor(0);
        // The phase of the first line left to cut, or of the first line when all are cut.
        const Polyline* phaseSetter = copy_.first();
        for (unsigned i = 0; i < copy_.count && phaseSetter->done; ++i) {
            if (!copy_[i]->done) {
                phaseSetter = copy_[i];
            }
        }
        cut_phase_ = phaseSetter->cut_phase;
    }
}

// A head of a shared table begins with its first line in its own area that is left to cut.
void JobRun::placeCursorOnOwnArea() {
    restart_scan_ = false;
    if (!currentPrefs()->shared_wa_enabled || job_.slave_job || c_.simulation) {
        return;
    }
    for (unsigned i = 0; i < copy_.count; ++i) {
        const Polyline* polyline = copy_[i];
        if (!polyline->done && !polyline->shared && polyline->in_own_area) {
            copy_.setCursor(i);
            restart_scan_ = i != 0;
            return;
        }
    }
}

// One walk round the ring. A line picked out of order (a shared table hands the lines out by area)
// makes the walk begin again at the first slot, so that no line before it is missed.
JobRun::Outcome JobRun::walkPolylines() {
    for (;;) {
        Polyline* polyline = copy_.current();
        if (!polyline->done) {
            if (multiHead()) {
                if (!job_.waitForWorkingArea(&c_)) {
                    return Outcome::kQuit;
                }
                if (job_.state == kJobDone) {
                    job_.executing = false;
                    job_.reportStatus(kJobFinishEvent, &c_, -1);
                    return Outcome::kFinished;
                }
                if (!claimNextInOwnArea()) {
                    return Outcome::kGoOn;
                }
                polyline = copy_.current();
            }
            const Outcome outcome = cutPolyline(*polyline);
            if (outcome != Outcome::kGoOn) {
                return outcome;
            }
        }
        if (restart_scan_) {
            copy_.setCursor(0);
            restart_scan_ = false;
            continue;
        }
        copy_.next();
        if (copy_.cursorIndex() == 0) {
            return Outcome::kGoOn;
        }
    }
}

// Moves the cursor round the ring to the first line left to cut in the own area; false when none is.
bool JobRun::claimNextInOwnArea() {
    for (unsigned step = 0; step < copy_.count; ++step) {
        const Polyline* polyline = copy_.at(step);
        if (!polyline->done && polyline->in_own_area) {
            if (step) {
                copy_.setCursor((copy_.cursorIndex() + step) % copy_.count);
                restart_scan_ = true;
            }
            return true;
        }
    }
    return false;
}

bool JobRun::finish() {
    c_.selectTool(0, true);
    job_.reportStatus(kJobFinishEvent, &c_, -1);
    moveToZ(currentPrefs()->home_pos.z);
    c_.headUp();
    if (c_.checkStop(true)) {
        job_.executing = false;
        return false;
    }
    c_.clock.yield();
    c_.referenceCAxis(false);
    c_.clock.yield();
    c_.driver->waitQueueLevel(0);
    settleAfterLastPage();
    job_.executing = false;
    return true;
}

// The job is done, or the next page waits for the operator's start.
void JobRun::settleAfterLastPage() {
    const std::shared_ptr<QorControlPrefs> prefsHeld = currentPrefs();
    const QorControlPrefs& prefs = *prefsHeld;
    if (!job_.isLastPage()) {
        CutListGuard guard(job_);
        job_.nextPage();
        job_.state = kJobReady;
        return;
    }
    job_.state = kJobDone;
    if (!job_.pages.count) {
        return;
    }
    if (prefs.enable_roll_control && prefs.roll_feed_last_page) {
        job_.feedNextPage(c_, false);
    }
    if (prefs.roll_auto_rewind) {
        CutListGuard guard(job_);
        job_.firstPage();
    }
}

bool JobRun::end(Outcome outcome) {
    if (outcome == Outcome::kStop) {
        job_.reportStatus(kJobStopEvent, &c_, -1);
    }
    job_.executing = false;
    return outcome == Outcome::kFinished;
}

void JobRun::moveToZ(double z) {
    PathPoint here;
    c_.getPosition(here);
    if (here.z != z) {
        c_.moveTo({here.x, here.y, z}, 10000);
    }
}

bool JobRun::multiHead() const {
    return currentPrefs()->shared_wa_enabled && !c_.simulation;
}
