#include "converter/geometry/polygon_ops.h"

#include "converter/geometry/point_math.h"
#include "converter/geometry/segments.h"
#include "converter/geometry/tolerance.h"
#include "geometry/polyline_geometry.h"

#include <cmath>

using namespace point_math;

namespace {

// A successor closer than this squared length (0.001 mm) gives a middle point no direction.
constexpr double kNoDirectionSquared = 1e-6;

struct SimplifyLimits {
    double minSquared;
    double squaredCosineLimit;
    double maxSquared;
};

// Whether some point of the run (the points dropped since the last kept one, up to the candidate)
// stands farther than the minimum from the chord running from the last kept point to next.
bool runLeavesChord(const point3d* run, int runLength, const point3d& lastKept, const point3d& next,
                    double minSquared) {
    const point3d chord = difference(next, lastKept);
    const double chordSquared = squaredLength(chord);
    for (int j = 0; j < runLength; ++j) {
        const point3d toNext = difference(next, run[j]);
        const double reach = squaredLength(toNext);
        const double along = dot(toNext, chord);
        if (reach >= minSquared && reach - along * along / chordSquared > minSquared) {
            return true;
        }
    }
    return false;
}

// The rules in their order of precedence: a middle point with no outgoing direction goes; one
// after a long segment, at a reversal, or at a turn sharper than the limit stays; otherwise it
// stays only when dropping it would move the line by more than the minimum distance.
bool keepsMiddle(const point3d& before, const point3d& middle, const point3d& next, const point3d& lastKept,
                 const point3d* run, int runLength, const SimplifyLimits& limits) {
    const point3d in = difference(middle, before);
    const point3d out = difference(next, middle);
    const double inSquared = squaredLength(in);
    const double outSquared = squaredLength(out);
    const double turn = dot(in, out);
    if (outSquared <= kNoDirectionSquared) {
        return false;
    }
    if (inSquared > limits.maxSquared || turn < 0.0) {
        return true;
    }
    if (inSquared >= limits.minSquared && outSquared >= limits.minSquared &&
        limits.squaredCosineLimit > turn * turn / (inSquared * outSquared)) {
        return true;
    }
    if (squaredLength(difference(next, lastKept)) < limits.minSquared) {
        return false;
    }
    return runLeavesChord(run, runLength, lastKept, next, limits.minSquared);
}

// A point is a spike when its neighbours lie within length of each other and it stands at least
// three times that far from its successor.
bool isSpike(const point3d& before, const point3d& point, const point3d& after, double length) {
    const double gap = planeDistance(before, after);
    return !(gap > length || 3.0 * gap > planeDistance(point, after));
}

// A closed sequence that runs out to a far point just before returning near its start.
bool endsInSpike(int n, const point3d* points, double length) {
    const double gap = planeDistance(points[0], points[n - 2]);
    return gap < length && planeDistance(points[n - 2], points[n - 1]) > 3.0 * gap;
}

// A closed sequence whose first point sticks out between two points close to each other.
bool startsWithSpike(int n, const point3d* points, double length) {
    if (n <= 2) {
        return false;
    }
    const double gap = planeDistance(points[1], points[n - 1]);
    return gap < length && planeDistance(points[0], points[n - 1]) > 3.0 * gap;
}

// Segments i and k (segment j runs from point j - 1 to point j) that meet, and where.
struct LoopCrossing {
    int i = 0;
    int k = 0;
    point3d at;
};

// The first meeting of a segment with a later, non-adjacent one, trying each segment against the
// later ones from the end of the sequence backwards.
bool findLoop(int n, const point3d* points, LoopCrossing& found) {
    for (int i = 1; i < n - 2; ++i) {
        for (int k = n - 1; k >= i + 2; --k) {
            if (cnvSegmentsIntersect(points[i - 1], points[i], points[k - 1], points[k], found.at)) {
                found.i = i;
                found.k = k;
                return true;
            }
        }
    }
    return false;
}

// Plane length of the segments first to last; none when last < first.
double segmentsLength(const point3d* points, int first, int last) {
    double length = 0.0;
    for (int j = first; j <= last; ++j) {
        length += planeDistance(points[j - 1], points[j]);
    }
    return length;
}

// Moves points first to last - 1 down so that they start at destination (destination <= first).
void moveDown(point3d* points, int first, int last, int destination) {
    for (int j = first; j < last; ++j) {
        points[destination + j - first] = points[j];
    }
}

// Moves end by length further away from its neighbour, along the segment between them.
void extendAway(point3d& end, const point3d& neighbour, double length) {
    const point3d outward = difference(end, neighbour);
    const double size = std::sqrt(squaredLength(outward));
    if (size > 0.0) {
        end.x += outward.x * length / size;
        end.y += outward.y * length / size;
        end.z += outward.z * length / size;
    }
}

}  // namespace

void cnvRemoveNearPoints(int& count, point3d* points, bool closed, double minDistance) {
    if (count < 2) {
        return;
    }
    int n = count;
    while (closed && n > 1 && distance(points[0], points[n - 1]) <= minDistance) {
        --n;
    }
    int kept = 1;
    for (int i = 1; i < n; ++i) {
        if (distance(points[i], points[kept - 1]) >= minDistance) {
            points[kept++] = points[i];
        }
    }
    count = kept;
}

// Each middle point is judged on its input neighbours. A kept point is written at a slot no later
// than its own, and the run of dropped points lies after every written slot, so the compaction
// never overwrites a point that is still to be read.
void cnvSimplifyPoints(int& count, point3d* points, double minDistance, double squaredCosineLimit,
                       double maxSegmentLength) {
    const int n = count;
    if (n < 3) {
        return;
    }
    if (n == 3 && !cnvPointsCoincide(points[0], points[1]) && !cnvPointsCoincide(points[0], points[2]) &&
        isCollinear(points[0], points[1], points[2])) {
        points[1] = points[2];
        count = 2;
        return;
    }
    const SimplifyLimits limits{minDistance * minDistance, squaredCosineLimit,
                                maxSegmentLength * maxSegmentLength};
    point3d lastKept = points[0];
    int kept = 1;
    int runStart = 1;
    for (int i = 2; i < n; ++i) {
        const point3d middle = points[i - 1];
        if (keepsMiddle(points[i - 2], middle, points[i], lastKept, points + runStart, i - runStart,
                        limits)) {
            points[kept++] = middle;
            lastKept = middle;
            runStart = i;
        }
    }
    if (!cnvPointsCoincide(points[n - 1], lastKept)) {
        points[kept++] = points[n - 1];
    }
    count = kept;
}

// Point i is judged on its input neighbours i - 1 and i + 1; kept points are written at slots no
// later than their own, so the slots still to be read hold their input.
void cnvLowPassFilter(int& count, point3d* points, double length, bool closed) {
    int n = count;
    while (closed && n > 2 && cnvPointsCoincide(points[n - 1], points[0])) {
        --n;
    }
    count = n;
    if (n < 3) {
        return;
    }
    if (closed && endsInSpike(n, points, length)) {
        n -= 2;
    }
    int kept = closed && startsWithSpike(n, points, length) ? 0 : 1;
    for (int i = 1; i + 1 < n; ++i) {
        if (!isSpike(points[i - 1], points[i], points[i + 1], length)) {
            points[kept++] = points[i];
        }
    }
    // When the start spike went and no interior point stayed, the last point is all that is left.
    if (kept == 0 || !cnvPointsCoincide(points[n - 1], points[kept - 1])) {
        points[kept++] = points[n - 1];
    }
    count = kept;
}

void cnvRemoveLoops(int& count, point3d* points, bool keepLargerLoop) {
    LoopCrossing loop;
    while (findLoop(count, points, loop)) {
        const int n = count;
        const double loopLength = segmentsLength(points, loop.i + 1, loop.k);
        const double outerLength =
            segmentsLength(points, 1, loop.i) + segmentsLength(points, loop.k + 1, n - 1);
        if (!keepLargerLoop || outerLength > loopLength) {
            points[loop.i] = loop.at;
            moveDown(points, loop.k, n, loop.i + 1);
            count = loop.i + 1 + n - loop.k;
        } else {
            points[0] = loop.at;
            moveDown(points, loop.i, loop.k, 1);
            count = loop.k - loop.i + 1;
        }
    }
}

bool cnvCutToFirstLoop(int& count, point3d* points, double tolerance) {
    if (count < 4) {
        return false;
    }
    LoopCrossing loop;
    if (!findLoop(count, points, loop)) {
        return tolerance > planeDistance(points[0], points[count - 1]);
    }
    moveDown(points, loop.i, loop.k, 0);
    int n = loop.k - loop.i;
    if (!cnvPointsCoincide(loop.at, points[0]) && !cnvPointsCoincide(loop.at, points[n - 1])) {
        points[n++] = loop.at;
    }
    count = n;
    return true;
}

void cnvExtendEnds(double length, int count, point3d* points) {
    if (count < 2) {
        return;
    }
    extendAway(points[0], points[1], length);
    if (count >= 3) {
        extendAway(points[count - 1], points[count - 2], length);
    }
}
