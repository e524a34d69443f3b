// One line of a drawing job's run: the pause between cut phases, the kind of line, the tool change,
// the tool-radius offset and the passes, with the automatic depth steps of milling tools.
#include "geometry/angles.h"
#include "geometry/tolerance.h"
#include "jobs/job_moves.h"
#include "jobs/job_run.h"

#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "geometry/offset_polyline.h"
#include "geometry/polyline_reduction.h"
#include "platform/program_log.h"

#include <algorithm>
#include <cmath>

namespace {

bool isOpen(const PointList& path) {
    const point3d& a = path.points[0];
    const point3d& b = path.points[size_t(path.count - 1)];
    return !coincide(a, b);
}

bool isHeadTool(int tool) {
    return tool >= 1 && tool < QorControl::kTools;
}

}  // namespace

JobRun::Outcome JobRun::cutPolyline(Polyline& polyline) {
    if (polyline.cut_phase != cut_phase_) {
        const Outcome outcome = changeCutPhase(polyline.cut_phase);
        if (outcome != Outcome::kGoOn) {
            return outcome;
        }
    }
    job_.current_work_offset = polyline.work_offset;
    if (polyline.tool == 0 && currentPrefs()->compress_cnc_rapids) {
        job_.markDone(polyline);
        return afterPolyline(polyline);
    }
    if (polyline.tool < 0) {
        if (polyline.n_points) {
            c_.moveTo(polyline.points[0], kFastestFeed);
        }
        job_.markDone(polyline);
        c_.clock.yield();
        return afterPolyline(polyline);
    }
    if (!c_.tools[polyline.tool].active) {
        return afterPolyline(polyline);
    }
    Outcome outcome = first_polyline_ && polyline.n_points ? approachFirstLine(polyline) : Outcome::kGoOn;
    if (outcome == Outcome::kGoOn) {
        outcome = selectTools(polyline);
    }
    if (outcome == Outcome::kGoOn) {
        PointList path = toolPath(polyline);
        outcome = cutPasses(polyline, path);
    }
    return outcome == Outcome::kGoOn ? afterPolyline(polyline) : outcome;
}

// Between cut phases the head parks and the operator resumes twice, so that a single press of the
// start button cannot run on into the next phase.
JobRun::Outcome JobRun::changeCutPhase(int phase) {
    const std::shared_ptr<QorControlPrefs> prefsHeld = currentPrefs();
    const QorControlPrefs& prefs = *prefsHeld;
    const point3d target = prefs.auto_park ? prefs.park_pos : prefs.home_pos;
    c_.selectTool(0, true);
    moveToZ(target.z);
    c_.headUp();
    if (c_.checkStop(true)) {
        return Outcome::kStop;
    }
    PathPoint park;
    park.x = target.x;
    park.y = target.y;
    park.z = target.z;
    park.a = prefs.a_home_angle * kRadiansPerDegree;
    park.b = prefs.b_home_angle * kRadiansPerDegree;
    park.c = (prefs.auto_park ? prefs.park_c_pos : prefs.c_home_angle) * kRadiansPerDegree;
    c_.moveToPoint(park, kFastestFeed);
    if (c_.checkStop(false)) {
        return Outcome::kStop;
    }
    if (prefs.auto_park && prefs.enable_orient) {
        c_.positionCAxis(prefs.park_c_pos * kRadiansPerDegree, nullptr);
        if (c_.checkStop(false)) {
            return Outcome::kStop;
        }
    }
    if (!c_.simulation) {
        const Outcome outcome = waitForOperator(cut_phase_);
        if (outcome != Outcome::kGoOn) {
            return outcome;
        }
    }
    c_.headDown();
    cut_phase_ = phase;
    return Outcome::kGoOn;
}

JobRun::Outcome JobRun::waitForOperator(int finishedPhase) {
    job_.reportStatus(kJobStopEvent, nullptr, finishedPhase);
    job_.executing = false;
    for (int resume = 0; resume < 2; ++resume) {
        if (resume) {
            c_.clock.sleep(500);
        }
        c_.paused = true;
        c_.handlePause(false);
        if (c_.checkStop(false)) {
            return Outcome::kQuit;
        }
    }
    job_.reportStatus(kJobStartEvent, nullptr, -1);
    job_.executing = true;
    return Outcome::kGoOn;
}

JobRun::Outcome JobRun::approachFirstLine(const Polyline& polyline) {
    const point3d& start = polyline.points[0];
    c_.moveTo({start.x, start.y, currentPrefs()->home_pos.z}, kFastestFeed);
    if (c_.checkStop(false)) {
        return Outcome::kStop;
    }
    c_.headDown();
    first_polyline_ = false;
    return multiHead() && !job_.waitForWorkingArea(&c_) ? Outcome::kQuit : Outcome::kGoOn;
}

// Cutting on with the wrong tool would spoil the work, so a warehouse change that failed stops the run.
JobRun::Outcome JobRun::selectTools(const Polyline& polyline) {
    if (polyline.toolbox_tool > 5 && currentPrefs()->use_toolbox &&
        !job_.changeWarehouseTool(&c_, polyline.toolbox_tool)) {
        fprintf(g_log_file, "Job stopped: warehouse tool %d could not be changed\n", polyline.toolbox_tool);
        return Outcome::kStop;
    }
    if (c_.currentTool != polyline.tool) {
        if (isHeadTool(polyline.tool)) {
            c_.tools[polyline.tool].materialThickness = job_.thickness[polyline.tool];
        }
        c_.selectTool(polyline.tool, true);
    }
    return Outcome::kGoOn;
}

// The line's points, offset by the tool's radius to its side. The vertex reduction first keeps the
// offset path small and free of the tiny segments that would make it loop.
PointList JobRun::toolPath(const Polyline& polyline) const {
    PointList path(polyline.n_points);
    std::copy_n(polyline.points.begin(), polyline.n_points, path.points.begin());
    const double radius = currentToolRadius(c_);
    if (path.count < 2 || radius <= 0 || polyline.comp_side == 0) {
        return path;
    }
    const double precision = currentPrefs()->filter_precision;
    const double tolerance = std::min(5 * precision, std::max(precision, radius / 25));
    simplifyPolyline(path.count, path.points.data(), tolerance, 0.8830222216, 1e12);
    removeShortSegments(path.count, path.points.data(), false, 2 * tolerance);
    path.separatePlungePoints();
    const point3d& first = path.points[0];
    const point3d& last = path.points[size_t(path.count - 1)];
    const bool closed = first.x == last.x && first.y == last.y;
    return offsetPolyline(-polyline.comp_side * radius, path.count, path.points.data(), closed);
}

JobRun::Outcome JobRun::cutPasses(Polyline& polyline, PointList& path) {
    const int passes = polyline.n_pass;
    const bool autoZ = autoMillingZ(polyline) && path.count;
    for (int pass = passes - 1; pass >= 0; --pass) {
        if (passes == 1 && job_.resume_length > 0) {
            path.trimStart(job_.resume_length);
            c_.shortToolDelays = true;
        }
        c_.passProgress = double(passes - pass) / passes;
        if (autoZ) {
            approachPass(polyline, path, pass);
        }
        c_.chainedPath = polyline.joined;
        if (job_.stop_requested) {
            return Outcome::kQuit;
        }
        c_.pathLengthShown.limit(polyline.length());
        c_.movePath(path, polyline.speed, kFastestFeed, polyline.nofilter);
        c_.chainedPath = false;
        if (c_.simulation) {
            polyline.cut_time = c_.getElapsedTime(true);
        }
        // A stopped path is not cut yet: its length counts when the resumed run finishes it, so the
        // share done does not read 100% for a job stopped half way.
        if (!c_.checkStop(false)) {
            c_.pathLengthShown.handOff([this, &polyline] { job_.done_length += polyline.length(); });
        }
        if ((polyline.out || polyline.tool == discard_tool_) && !coincide(discard_offset_, point3d{})) {
            discardMove(&c_, discard_offset_);
        }
        // A pending stop leaves the head where it is; the passes left return at once.
        if (!c_.checkStop(false) && autoZ && (pass == 0 || isOpen(path))) {
            const point3d& last = path.points[size_t(path.count - 1)];
            c_.moveTo({last.x, last.y, safe_z_}, kFastestFeed);
        }
    }
    return Outcome::kGoOn;
}

// Each pass of a milling tool goes a step deeper, from the work surface down to the line's own
// depth on the last pass, approached from the safe height and plunged at the plunge speed.
void JobRun::approachPass(const Polyline& polyline, PointList& path, int pass) {
    const int passes = polyline.n_pass;
    if (pass == passes - 1 || isOpen(path)) {
        c_.moveTo({path.points[0].x, path.points[0].y, safe_z_}, kFastestFeed);
    }
    if (passes > 1) {
        const double depth = polyline.points[0].z;
        const double z = depth + (surface_z_ - depth) * pass / passes;
        std::for_each(path.points.begin(), path.points.begin() + path.count, [z](point3d& p) { p.z = z; });
    }
    const int tool = c_.currentTool;
    const double plunge = polyline.v_speed > kShortestLength ? polyline.v_speed
                          : isHeadTool(tool)                 ? c_.tools[tool].downSpeed
                                                             : c_.startSpeed;
    c_.moveTo(path.points[0], plunge);
}

bool JobRun::autoMillingZ(const Polyline& polyline) const {
    const std::shared_ptr<QorControlPrefs> prefsHeld = currentPrefs();
    const QorControlPrefs& prefs = *prefsHeld;
    const int current = c_.currentTool;
    return isHeadTool(polyline.tool) && prefs.auto_z_control && prefs.tool_auto_milling_z[polyline.tool] &&
           polyline.work_offset == prefs.default_coordsys && !(isHeadTool(current) && c_.tools[current].useZ);
}

JobRun::Outcome JobRun::afterPolyline(Polyline& polyline) {
    if (c_.checkStop(false)) {
        // The next run resumes 50 mm before the stop point, or from the line's start when it stopped
        // within its first 100 mm.
        const double resume = c_.pathLengthDone + job_.resume_length;
        job_.resume_length = resume < 100 ? 0 : resume - 50;
        return Outcome::kStop;
    }
    job_.resume_length = 0;
    if (job_.stop_requested) {
        return Outcome::kStop;
    }
    job_.markDone(polyline);
    c_.clock.yield();
    return Outcome::kGoOn;
}
