// Joining open lines of one tool into longer smooth paths, bridged across small gaps.
#include "jobs/job.h"

#include "config/qorcontrol_prefs.h"
#include "geometry/polyline_reduction.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns are compared through their cosines, so a larger value means a gentler turn: 10 degrees
// gives about 0.985 and passes, 15 degrees gives about 0.966 and does not.
constexpr double kCosTwelveDegrees = 0.9781476;
constexpr double kBridgeZ = -0.005;
constexpr double kShortSegment = 0.002;

point3d difference(const point3d& a, const point3d& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

double norm(const point3d& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// Neither vector may have zero length, since their norms are the divisor; measureJoin screens both
// segments and the gap before it calls this.
double cosine(const point3d& a, const point3d& b) {
    return (a.x * b.x + a.y * b.y + a.z * b.z) / (norm(a) * norm(b));
}

// How the second line would be entered: at `entry`, heading towards `onward`.
struct Entry {
    point3d entry;
    point3d onward;
};

// The angles at a join; both -2 when a segment has no length, which no limit admits.
struct Join {
    double gap = 0;
    // c compares the gap with the segment entered, d compares the segment left with the gap.
    double c = -2;
    double d = -2;
    point3d exit, exitDirection, entry, entryDirection;
};

// Reads the last two points of the first line, so that line must have at least two; chainPolylines
// checks this beforehand.
Join measureJoin(const Polyline& first, const Entry& second) {
    Join join;
    join.exit = first.points[first.n_points - 1];
    join.entry = second.entry;
    const point3d last = difference(join.exit, first.points[first.n_points - 2]);
    const point3d enter = difference(second.onward, second.entry);
    const point3d gap = difference(second.entry, join.exit);
    join.gap = norm(gap);
    if (norm(last) < 1e-6 || norm(enter) < 1e-6) {
        return join;
    }
    join.exitDirection = last;
    join.entryDirection = enter;
    normalizeVector(join.exitDirection);
    normalizeVector(join.entryDirection);
    // Ends that coincide leave the gap without a usable direction, so the turn from the last
    // segment straight into the entered one stands for both angles.
    if (join.gap > 1e-6) {
        join.c = cosine(enter, gap);
        join.d = cosine(gap, last);
    } else {
        join.c = join.d = cosine(enter, last);
    }
    return join;
}

void appendBridge(Polyline& first, const Join& join) {
    // The quarter of the gap keeps the two inner points apart on short gaps. With
    // smooth_check_dist 6, a gap of 20 gives min(3, 5) = 3 and a gap of 4 gives min(3, 1) = 1.
    const double reach = std::min((currentPrefs() ? currentPrefs()->smooth_check_dist : 0) / 2, join.gap / 4);
    point3d p1{join.exit.x + join.exitDirection.x * reach, join.exit.y + join.exitDirection.y * reach,
               kBridgeZ};
    point3d p2{join.entry.x - join.entryDirection.x * reach, join.entry.y - join.entryDirection.y * reach,
               kBridgeZ};
    // One sharp turn is enough to call for the spline. That happens only with laser_join_distant
    // set, since otherwise chainPolylines has already refused such a join.
    if (join.c < kCosTwelveDegrees || join.d < kCosTwelveDegrees) {
        first.appendSplineBlend(join.exit, p1, p2, join.entry);
    } else {
        first.appendPoint(p1);
        first.appendPoint(p2);
    }
}

}  // namespace

// Appends second to first, entered from whichever end fits; the start of second is tried first and
// wins even if its far end is closer. On false first is unchanged, and second is never altered, so
// the caller still has to remove it after a join.
bool Job::chainPolylines(Polyline& first, const Polyline& second) {
    if (first.n_points < 2 || second.n_points < 2) {
        return false;
    }
    const bool distant = currentPrefs() && currentPrefs()->laser_join_distant;
    const double gapLimit = distant ? 250 : 50;
    // Any angle: every real cosine passes, the -2 of a segment without length does not.
    const double cosLimit = distant ? -1.5 : kCosTwelveDegrees;
    auto allowed = [&](const Join& join) {
        return join.gap <= gapLimit && join.c > cosLimit && join.d > cosLimit;
    };

    const int m = second.n_points;
    const Join forward = measureJoin(first, {second.points[0], second.points[1]});
    if (allowed(forward)) {
        appendBridge(first, forward);
        for (int i = 0; i < m; ++i) {
            first.appendPoint(second.points[i]);
        }
    } else {
        const Join backward = measureJoin(first, {second.points[m - 1], second.points[m - 2]});
        if (!allowed(backward)) {
            return false;
        }
        appendBridge(first, backward);
        for (int i = m - 1; i >= 0; --i) {
            first.appendPoint(second.points[i]);
        }
    }
    first.joined = true;
    return true;
}

// Joins only neighbours in the list, so the cutting order of the remaining lines is kept.
void Job::chainToolPolylines(int tool, PolylineArray& list) {
    if (!list.count) {
        return;
    }
    Polyline* head = list[0];
    removeShortSegments(head->n_points, head->points.data(), isClosedPolyline(*head), kShortSegment);
    auto open = [tool](const Polyline* line) { return line->tool == tool && !isClosedPolyline(*line); };
    unsigned i = 0;
    while (i + 1 < list.count) {
        Polyline* line = list[i];
        Polyline* next = list[i + 1];
        if (open(line) && line->n_points >= 2 && open(next)) {
            removeShortSegments(next->n_points, next->points.data(), false, kShortSegment);
            // The point count is checked again because removing short segments may have shrunk the
            // line.
            if (next->n_points >= 2 && chainPolylines(*line, *next)) {
                list.erase_at(list.items + i + 1);
                delete next;
                // The index stays put so that the lengthened line is tried against its new
                // neighbour: in A, B, C, once B has joined A, the next pass tries A with C.
                continue;
            }
        }
        ++i;
    }
    list.setCursor(list.count - 1);
    changed = true;
}
