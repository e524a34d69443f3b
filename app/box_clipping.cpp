#include "app/box_clipping.h"

#include <cmath>

namespace {

// Two points coincide when their X and Y differ by less than this in all.
constexpr double kSamePointGap = 1e-6;

// An edge of the rectangle: the line where one coordinate (across) is fixed, bounded on the other
// (along) by the rectangle's range.
struct BoxEdge {
    double point3d::*across;
    double point3d::*along;
    double ViewBox::*at;
    double ViewBox::*alongMin;
    double ViewBox::*alongMax;
};

constexpr BoxEdge kBoxEdges[] = {
    {&point3d::x, &point3d::y, &ViewBox::minX, &ViewBox::minY, &ViewBox::maxY},
    {&point3d::x, &point3d::y, &ViewBox::maxX, &ViewBox::minY, &ViewBox::maxY},
    {&point3d::y, &point3d::x, &ViewBox::minY, &ViewBox::minX, &ViewBox::maxX},
    {&point3d::y, &point3d::x, &ViewBox::maxY, &ViewBox::minX, &ViewBox::maxX},
};

// The edge's line is greater than one end and not greater than the other, so a segment that ends on
// the line counts from one side only; the crossing must lie within the edge, ends included.
bool crossesEdge(const ViewBox& box, const BoxEdge& edge, const point3d& a, const point3d& b, point3d& out) {
    const double e = box.*edge.at, from = a.*edge.across, to = b.*edge.across;
    if (from == to || !((e > from && e <= to) || (e > to && e <= from))) {
        return false;
    }
    const double along = a.*edge.along + (e - from) * (b.*edge.along - a.*edge.along) / (to - from);
    if (along < box.*edge.alongMin || along > box.*edge.alongMax) {
        return false;
    }
    out.*edge.across = e;
    out.*edge.along = along;
    return true;
}

bool sameCrossing(const point3d& p, const point3d& q) {
    return std::fabs(p.x - q.x) + std::fabs(p.y - q.y) < kSamePointGap;
}

// The segment's crossings in edge order, at most two; how many were found.
int boxCrossings(const ViewBox& box, const point3d& a, const point3d& b, point3d found[2]) {
    int count = 0;
    for (const BoxEdge& edge : kBoxEdges) {
        point3d crossing;
        if (crossesEdge(box, edge, a, b, crossing) && !(count == 1 && sameCrossing(crossing, found[0]))) {
            found[count++] = crossing;
            if (count == 2) {
                break;
            }
        }
    }
    return count;
}

}  // namespace

bool firstBoxCrossing(const ViewBox& box, const point3d& a, const point3d& b, point3d& out) {
    point3d found[2];
    if (boxCrossings(box, a, b, found) == 0) {
        return false;
    }
    out = {found[0].x, found[0].y, a.z};
    return true;
}

bool clipSegmentToBox(const ViewBox& box, const point3d& a, const point3d& b, point3d& out1, point3d& out2) {
    point3d found[2];
    const int count = boxCrossings(box, a, b, found);
    if (count > 0) {
        out1 = {found[0].x, found[0].y, a.z};
    }
    if (count < 2) {
        return false;
    }
    out2 = {found[1].x, found[1].y, b.z};
    return true;
}
