// One cut line as one continuous move with the tool working.
//
// The caller's points are copied and cleaned: clamped into the axis limits (a chained line's bridge
// points keep their depth below zero), short segments dropped, needless vertices removed, corners
// rounded when asked. The start is approached at the tool's up height: a tangential knife along its
// start direction with C turned, a script tool after its scripts, any other by a point move. Then
// the line runs through the spline interpolator in sections (path_sections.cpp) or through the
// vector-blending planner whole; a single point is a pulse of the tool where it stands. A line with
// a coordinate that is no number is refused whole. Units: mm, mm/s, radians.
#include "control/path_execution.h"
#include "config/qorcontrol_prefs.h"
#include "geometry/point_math.h"
#include "geometry/polyline_reduction.h"
#include "geometry/tolerance.h"
#include "platform/program_log.h"

#include <algorithm>
#include <cmath>

using namespace point_math;

namespace {

// Bridge points of chained lines run this far below the surface.
constexpr double kChainedBridgeZ = -0.005;
// The square of cos 20 degrees: turns below it may be smoothed away.
constexpr double kSimplifySquaredCosine = 0.8830222216;
constexpr double kLeastCornerRounding = 0.5;  // mm

// A tool script's start: the path's first point, the heading the tool enters with, block 1.
void commandScriptStart(PathPoint& command, const point3d& start, double heading) {
    command.x = start.x;
    command.y = start.y;
    command.z = start.z;
    command.c = heading;
    command.n = 1;
}

double limited(double value, double low, double high) {
    return std::min(std::max(value, low), high);
}

// A coordinate or a speed that is no number would send the axes anywhere.
bool acceptable(const PointList& path, double speed) {
    for (int i = 0; i < path.count; ++i) {
        if (!isFinitePoint(path.points[size_t(i)])) {
            const point3d& p = path.points[size_t(i)];
            fprintf(g_log_file, "Path refused: point %d is %g %g %g\n", i, p.x, p.y, p.z);
            return false;
        }
    }
    if (!std::isfinite(speed)) {
        fprintf(g_log_file, "Path refused: speed %g\n", speed);
        return false;
    }
    return true;
}

// The points copied, clamped into the limits and cleaned; closed: the clamped line ends where it began.
PointList cleanedPoints(const QorControl& c, const PointList& path, bool noFilter, bool& closed) {
    PointList copy(path.count);
    const QorControlAxis& x = *c.axes[kAxisX];
    const QorControlAxis& y = *c.axes[kAxisY];
    const QorControlAxis& z = *c.axes[kAxisZ];
    const double zFloor = c.chainedPath ? std::min(z.minLimit, kChainedBridgeZ) : z.minLimit;
    for (int i = 0; i < path.count; ++i) {
        const point3d& p = path.points[size_t(i)];
        copy.points[size_t(i)] = {limited(p.x, x.minLimit, x.maxLimit), limited(p.y, y.minLimit, y.maxLimit),
                                  limited(p.z, zFloor, z.maxLimit)};
    }
    closed = planeDistance(copy.points[0], copy.points[size_t(copy.count - 1)]) <= c.filterPrecision;
    const double shortest = c.filterPrecision / 5;
    removeShortSegments(copy.count, copy.points.data(), false, shortest);
    if (!noFilter && !c.chainedPath) {
        simplifyPolyline(copy.count, copy.points.data(), c.filterPrecision, kSimplifySquaredCosine,
                         c.smoothCheckDist);
    }
    if (c.roundCorners >= kLeastCornerRounding) {
        const ToolRecord& t = c.tools[c.currentTool];
        copy.roundCorners(c.roundCorners, c.cosMinEdgeAngle, t.endOvercut > 0 && t.extendLeft ? 1 : 0);
        removeShortSegments(copy.count, copy.points.data(), false, shortest);
    }
    return copy;
}

bool orientationEnabled() {
    return currentPrefs() && currentPrefs()->enable_orient;
}

}  // namespace

void QorControl::movePath(const PointList& path, double speed, double maxSpeed, bool noFilter) {
    const double limit = maxSpeed > kFastestFeed ? kFastestFeed : std::max(startSpeed, maxSpeed);
    if (speed > limit) {
        speed = limit;
    } else if (splineInterpolator) {
        speed = std::max(speed, minSpeed);
    }
    pathLengthDone = 0;
    if (path.count < 1 || path.points.size() < size_t(path.count) || !acceptable(path, speed)) {
        return;
    }
    bool closed = false;
    const PointList copy = cleanedPoints(*this, path, noFilter, closed);
    std::vector<point3d> p(copy.points.begin(), copy.points.begin() + copy.count);
    const int n = int(p.size());
    const bool toolSelected = currentTool > 0;
    const ToolRecord& tool = tools[currentTool];
    if (toolSelected) {
        updateVacuumZones(p[0]);
    }
    if (autoToolZ && toolSelected && tool.useZ) {
        p[0].z = tool.materialThickness + tool.upZ;
    }
    const bool twoClosePoints = n == 2 && distance(p[0], p[1]) < filterPrecision;

    // The start.
    if (splineInterpolator && n >= 2 && !autoToolZ) {
        moveTo(p[0], limit);
    } else if (splineInterpolator && n >= 2 && tangentialTool) {
        const point3d d = startTangent(n, p.data());
        const double angle = heading(d, pathBuffers.lastHeading);
        entryCorrection = entryAngleOffset(d, currentTool);
        if (tool.useToolScripts) {
            commandScriptStart(lastCommandedPoint, p[0], angle);
            enableTool(false);
            if (n == 2 && planeDistance(p[0], p[1]) < filterPrecision) {
                return;
            }
        }
        moveLine3D(sum(sum(offsetAlongTangent(p[0], d), toolOffset), entryCorrection), limit, true, angle);
        pollAlarms(false, true);
    } else if (splineInterpolator || n < 2) {
        if (autoToolZ && toolSelected && tool.useToolScripts) {
            commandScriptStart(lastCommandedPoint, p[0], 0);
            enableTool(false);
            if (!orientationEnabled()) {
                disableTool(false);
            }
            if (n == 1 || twoClosePoints) {
                return;
            }
        }
        moveTo(p[0], limit);
    }

    // The run.
    if (checkStop(driver->resetPending())) {
        return;
    }
    if (isRecording()) {
        recordFollowingError();
    }
    if (n == 1 && autoToolZ) {
        if (!toolEnabled) {
            enableTool(false);
        }
        const IntensityChannel& channel = intensityChannels[intensityChannel];
        if (channel.interpAxis >= 0) {
            // The pulse stays where the head stands (a sample is a head position, offset included).
            auto at = [this](int a) { return double(axes[a]->position) * axes[a]->stepDistance; };
            const point3d here{at(kAxisX), at(kAxisY), at(kAxisZ)};
            for (int i = 0; i < channel.singlePulseIntensity; ++i) {
                outputSample3D(here, tool.speedLimit, true, 0, tool.intensity);
            }
            waitMotionQueue(0);
        }
        if (checkStop(driver->resetPending())) {
            return;
        }
    }
    const bool slowFirst = autoToolZ && toolSelected && tool.limitZEntrySpeed && axes[kAxisZ]->enabled;
    ++pathCounter;
    if (splineInterpolator) {
        runPathSections3D(*this, p, closed, speed, slowFirst);
    } else if (n >= 2) {
        runOrientedPath6D(*this, p, speed, limit);
    } else if (toolEnabled && autoToolZ) {
        disableTool(false);
    }
}
