// The base behaviour of every action, and what the actions do besides executing: their
// construction, the translation of a program on the table and the queries of paths.
#include "program/ctrl_action.h"

#include "program/flow_actions.h"
#include "program/machine_actions.h"
#include "program/motion_actions.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

// Gives actions neutral defaults, so that a kind overrides just the queries that concern it, and
// keeps path geometry ready for picking and for finding blocks. A translation hands one enabled
// flag from action to action in list order: a workplane takes the shift into its own origin and
// switches the flag off, so the moves after it stay as they are until an identity plane switches
// it on again. The path constructor puts block numbers in rising order, which the block query
// relies on.
int g_subprogram_level = 0;
int g_subroutine_level = 0;

namespace {

// Copies at most size characters of a text into a field of size + 1.
void copyText(char* field, int size, const char* text) {
    // A null text leaves an empty field, and a longer one is cut at size characters, which keeps
    // the last place for the terminator.
    const size_t n = text ? strnlen(text, size_t(size)) : 0;
    if (n > 0) {
        memcpy(field, text, n);
    }
    field[n] = '\0';
}

double segmentLength(const PathPoint& a, const PathPoint& b) {
    return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
}

// The XY distance from p to the point of segment a-b nearest to p in 3-D.
double segmentDistanceXY(const point3d& p, const PathPoint& a, const PathPoint& b) {
    const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    const double squared = dx * dx + dy * dy + dz * dz;
    // The nearest point is found in 3-D but measured in XY: for a (0,0,0), b (10,0,10) and p
    // (10,0,0), t is 100/200 = 0.5 and the result 5, though p lies right below b. A segment of no
    // length takes t = 0 instead of dividing by zero.
    double t = squared > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy + (p.z - a.z) * dz) / squared : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y);
}

// Points on the edge count as inside; an unset (NaN) coordinate fails its comparisons and counts
// as outside.
bool insideXY(const PathPoint& p, const ActionBox& box) {
    return p.x >= box.min.x && p.x <= box.max.x && p.y >= box.min.y && p.y <= box.max.y;
}

// An unset (NaN) coordinate stays unset, and the rotary axes keep their values.
void translateXYZ(PathPoint& p, const point3d& delta) {
    p.x += delta.x;
    p.y += delta.y;
    p.z += delta.z;
}

}  // namespace

void CtrlAction::reset(bool) {
    done = false;
}

void CtrlAction::draw(ActionContext*) {}

double CtrlAction::distanceXY(const point3d&) const {
    return DBL_MAX;
}

bool CtrlAction::isInsideRect(const ActionBox&, bool) const {
    return false;
}

bool CtrlAction::isAbort() const {
    return false;
}

double CtrlAction::progressLength() const {
    return 0;
}

void CtrlAction::translate(const point3d&, bool&) {}

bool CtrlAction::isMoveTo() const {
    return false;
}

bool CtrlAction::isToolComp() const {
    return false;
}

bool CtrlAction::containsBlock(int) const {
    return false;
}

// The false tells the run loop to go on, and the done mark makes a resumed run skip the action.
bool CtrlAction::passOver() {
    done = true;
    return false;
}

movePathAction::movePathAction(int N, const PathPoint* points, int count)
    : CtrlAction(N), npts(std::max(count, 0)), pts(new PathPoint[size_t(std::max(count, 0))]) {
    std::copy(points, points + npts, pts.get());
    for (int i = 1; i < npts; ++i) {
        // Block numbers never fall along a path; compared unsigned, as the reader's numbers are.
        if (unsigned(pts[i].n) < unsigned(pts[i - 1].n)) {
            // Blocks 5, 3, 7 become 5, 5, 7, so the first and last point bound the whole path.
            pts[i].n = pts[i - 1].n;
        }
        perim += segmentLength(pts[i - 1], pts[i]);
    }
}

double movePathAction::distanceXY(const point3d& p) const {
    if (npts == 0) {
        return DBL_MAX;
    }
    if (npts == 1) {
        return std::hypot(pts[0].x - p.x, pts[0].y - p.y);
    }
    double nearest = DBL_MAX;
    for (int i = 1; i < npts; ++i) {
        nearest = std::min(nearest, segmentDistanceXY(p, pts[i - 1], pts[i]));
    }
    return nearest;
}

bool movePathAction::isInsideRect(const ActionBox& box, bool all) const {
    const PathPoint* begin = pts.get();
    const PathPoint* end = begin + npts;
    auto inside = [&box](const PathPoint& p) { return insideXY(p, box); };
    // Only the points are tested: a segment crossing the box with both ends outside does not
    // count. A path without points gives true for all and false for any.
    return all ? std::all_of(begin, end, inside) : std::any_of(begin, end, inside);
}

void movePathAction::translate(const point3d& delta, bool& enabled) {
    if (enabled) {
        std::for_each(pts.get(), pts.get() + npts, [&delta](PathPoint& p) { translateXYZ(p, delta); });
    }
}

bool movePathAction::containsBlock(int n) const {
    return npts > 0 && n >= pts[0].n && n <= pts[npts - 1].n;
}

void moveToAction::translate(const point3d& delta, bool& enabled) {
    if (enabled) {
        translateXYZ(loc, delta);
    }
}

void probeAction::translate(const point3d& delta, bool& enabled) {
    if (enabled) {
        translateXYZ(loc, delta);
    }
}

void loopAction::reset(bool full) {
    CtrlAction::reset(full);
    // A jump resets with full false, so the count survives the jumps back within a run.
    if (full) {
        counter = 0;
    }
}

subprogramAction::subprogramAction(int N, const char* name, const std::vector<double>& params)
    : CtrlAction(N), n_param(int(params.size())), params(params) {
    copyText(filename, kNameSize, name);
}

loadProgramAction::loadProgramAction(int N, int server_id, bool start, const char* name)
    : CtrlAction(N), server_id(server_id), start(start) {
    copyText(filename, kNameSize, name);
}

void workPlanAction::translate(const point3d& delta, bool& enabled) {
    if (plane.isIdentity()) {
        enabled = true;
        return;
    }
    // The points that follow are relative to this plane, so shifting them too would move them
    // twice.
    plane.X0 += delta.x;
    plane.Y0 += delta.y;
    plane.Z0 += delta.z;
    enabled = false;
}

adjustmentOffsetAction::adjustmentOffsetAction(int N, bool reset_offsets, double z_incr)
    : CtrlAction(N),
      reset_offsets(reset_offsets),
      z_incr(std::clamp(z_incr, -kMaxZIncrement, kMaxZIncrement)) {}

messageAction::messageAction(int N, int type, const char* text) : CtrlAction(N), type(type) {
    copyText(msg, kTextSize, text);
}
