// Crossings of a polyline with others, and hatching a closed outline with them.
#include "jobs/polyline.h"

#include "geometry/polyline_geometry.h"

#include <algorithm>

namespace {

// A segment of a line and the index of its end vertex; a crossing on that end is left to the
// segment that starts there.
struct Segment {
    // Both ends point into the line's own points, so segments are valid only until that vector
    // reallocates.
    const point3d* a;
    const point3d* b;
    int index;
};
using Segments = std::vector<Segment>;

Segments openSegments(const Polyline& line) {
    Segments segments;
    const point3d* p = line.points.data();
    for (int k = 1; k < line.n_points; ++k) {
        segments.push_back({&p[k - 1], &p[k], k});
    }
    return segments;
}

// The segment from the last point back to the first, index 0, when the line is closed.
Segments closingSegment(const Polyline& line) {
    if (line.n_points < 2 || !isClosedPolyline(line)) {
        return {};
    }
    return {{&line.points[line.n_points - 1], &line.points[0], 0}};
}

}  // namespace

int compareCrossingDistance(const Crossing& a, const Crossing& b) {
    return a.distance > b.distance ? 1 : a.distance < b.distance ? -1 : 0;
}

CrossingList Polyline::intersectionsWith(const col_array<Polyline>& list) const {
    CrossingList crossings;
    if (n_points < 2) {
        return crossings;
    }
    auto collect = [&](const Segments& mine, const Segments& theirs) {
        for (const Segment& s : mine) {
            for (const Segment& t : theirs) {
                point3d at;
                // A vertex shared by two segments would otherwise be reported twice, as the end of
                // one and the start of the next; the same holds for the other line's vertices.
                if (intersectSegments(*s.a, *s.b, *t.a, *t.b, at) && !pointsCoincide(at, *s.b) &&
                    !pointsCoincide(at, *t.b)) {
                    crossings.push_back({s.index, at, lengthAlongTo(s.index, at)});
                }
            }
        }
    };
    const Segments ownOpen = openSegments(*this), ownClosing = closingSegment(*this);
    for (unsigned o = 0; o < list.count; ++o) {
        const Polyline* other = list[o];
        // Skipped by address, so a line's crossings with itself are not reported, while an
        // identical copy is still tested.
        if (other == this) {
            continue;
        }
        const Segments theirOpen = openSegments(*other), theirClosing = closingSegment(*other);
        collect(ownOpen, theirOpen);
        collect(ownOpen, theirClosing);
        collect(ownClosing, theirOpen);
        collect(ownClosing, theirClosing);
    }
    std::stable_sort(crossings.begin(), crossings.end(),
                     [](const Crossing& a, const Crossing& b) { return compareCrossingDistance(a, b) < 0; });
    return crossings;
}

void Polyline::hatch(col_array<Polyline>& result, double spacing) const {
    result.clear();
    if (spacing <= 1e-6 || !isClosedPolyline(*this)) {
        return;
    }
    point3d low, high;
    boundingBox(low, high);
    // Rounded to the nearest count: a box from y 0 to 10 with spacing 3 gives int(3.83) = 3 lines,
    // at y 0.5, 3.5 and 6.5. A box lower than half the spacing gets none.
    const int lines = int((high.y - low.y) / spacing + 0.5);
    const double middle = (low.y + high.y) / 2;
    col_array<Polyline> outline(0);
    outline.append(const_cast<Polyline*>(this));
    for (int i = 0; i < lines; ++i) {
        const double y = (i - lines / 2.0) * spacing + middle;
        // The probe reaches 1 past the box on both sides, so its own ends never lie on the
        // outline.
        const point3d probeEnds[2] = {{low.x - 1, y, 0}, {high.x + 1, y, 0}};
        const Polyline probe(2, probeEnds);
        const CrossingList crossings = probe.intersectionsWith(outline);
        // Crossings come sorted by rising x, and first and second bracket a span. A span inside
        // the outline becomes a piece and both move past it, so 0-1 is followed by 2-3; a span
        // outside only moves first up, so 0-1 is followed by 1-2.
        for (size_t first = 0, second = 1; second < crossings.size(); ++second) {
            const point3d& a = crossings[first].point;
            const point3d& b = crossings[second].point;
            const point3d mid{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
            if (!pointInPolygon(mid, n_points, points.data())) {
                first = second;
                continue;
            }
            const point3d ends[2] = {a, b};
            Polyline* piece = new Polyline(2, ends);
            // Odd lines run towards falling x, which gives the back and forth.
            if (i % 2) {
                piece->reverse();
            }
            // Only these settings carry over; others, such as id (-1) and comp_side (0), stay at
            // their defaults.
            piece->tool = tool;
            piece->toolbox_tool = toolbox_tool;
            piece->speed = speed;
            piece->work_offset = work_offset;
            piece->n_pass = n_pass;
            piece->part_id = part_id;
            piece->v_speed = v_speed;
            piece->cut_phase = cut_phase;
            result.append(piece);
            first = ++second;
        }
    }
}
