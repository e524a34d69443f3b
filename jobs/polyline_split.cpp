// Cutting a line at a page border: the pieces on either side of X = c (or Y = c), each ending and the
// next starting at the crossing, so that the pieces together draw the line.
#include "geometry/polyline_reduction.h"
#include "jobs/polyline.h"
#include "jobs/roll_axis.h"

namespace {

constexpr double kShortestPieceSegment = 0.002;  // mm

// Where segment a-b meets the border; a and b lie on different sides of it, so they differ there.
point3d crossing(const point3d& a, const point3d& b, bool alongY, double c) {
    const double t =
        (c - rollCoordinate(a, alongY)) / (rollCoordinate(b, alongY) - rollCoordinate(a, alongY));
    point3d p{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
    rollCoordinate(p, alongY) = c;
    return p;
}

std::unique_ptr<Polyline> pieceOf(const std::vector<point3d>& points, const Polyline& whole) {
    auto piece = std::make_unique<Polyline>(int(points.size()), points.data());
    const bool closed = isClosedPolyline(*piece);
    removeShortSegments(piece->n_points, piece->points.data(), closed, kShortestPieceSegment);
    if (closed && piece->n_points > 1) {
        // The removal drops a closed piece's repeated closing point; the piece closes again.
        const point3d first = piece->points[0];
        piece->appendPoint(first);
    }
    piece->tool = whole.tool;
    piece->toolbox_tool = whole.toolbox_tool;
    piece->speed = whole.speed;
    piece->comp_side = whole.comp_side;
    piece->work_offset = whole.work_offset;
    piece->n_pass = whole.n_pass;
    piece->part_id = whole.part_id;
    piece->out = whole.out;
    piece->v_speed = whole.v_speed;
    piece->joined = whole.joined;
    piece->nofilter = whole.nofilter;
    piece->cut_phase = whole.cut_phase;
    piece->boundingBox(piece->box_min, piece->box_max);
    return piece;
}

}  // namespace

// A closed line is walked round once from a point just after a crossing, so that its first piece
// starts at a crossing and its last piece ends at that same crossing. Its last point repeats the
// first and is not walked.
std::vector<std::unique_ptr<Polyline>> Polyline::splitAt(bool alongY, double c) const {
    std::vector<std::unique_ptr<Polyline>> pieces;
    if (n_points < 2) {
        return pieces;
    }
    const bool closed = isClosedPolyline(*this);
    const int ring = closed ? n_points - 1 : n_points;
    auto below = [&](int i) { return c > rollCoordinate(points[size_t(i)], alongY); };
    int start = 1;
    std::vector<point3d> piece;
    if (closed) {
        for (int k = n_points - 2; k >= 1; --k) {
            if (below(k) != below(k - 1)) {
                start = k;
                break;
            }
        }
    } else {
        piece.push_back(points[0]);
    }
    auto keep = [&]() {
        if (piece.size() > 1) {
            pieces.push_back(pieceOf(piece, *this));
        }
    };
    bool crossed = false;
    point3d firstCrossing;
    const int steps = closed ? ring : n_points - 1;
    for (int step = 0; step < steps; ++step) {
        const int i = (start + step) % ring;
        const int previous = (i + ring - 1) % ring;
        if (below(i) != below(previous)) {
            const point3d at = crossing(points[size_t(previous)], points[size_t(i)], alongY, c);
            if (!crossed) {
                firstCrossing = at;
                crossed = true;
            }
            piece.push_back(at);
            keep();
            piece.assign(1, at);
        }
        piece.push_back(points[size_t(i)]);
    }
    if (closed) {
        // A closed line wholly on one side stays one closed piece.
        piece.push_back(crossed ? firstCrossing : piece.front());
    }
    keep();
    return pieces;
}
