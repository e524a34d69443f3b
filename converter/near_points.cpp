/*
 * Builds a binary tree over the points once, in the constructor, then answers segment queries from
 * it. Building reorders items_ so that each node owns one unbroken range of it, and a parent's
 * range is exactly its two children's ranges side by side. A search walks down from node 0 and
 * copies out whole leaf ranges, so it reads only nodes_ and items_, never the coordinates again.
 */
#include "converter/near_points.h"

#include <algorithm>

namespace {

// Points in a box that is not split further: a few are weighed one by one rather than through
// another level of boxes.
constexpr size_t kNearPointsInALeaf = 8;

}  // namespace

CnvNearPoints::CnvNearPoints(const std::vector<point3d>& points, double reach)
    : points_(points), reach_(reach) {
    for (size_t i = 0; i < points.size(); ++i) {
        if (fileable(points[i], reach)) {
            items_.push_back(int(i));
        }
    }
    // build reads the first item of its range, so it must not be given an empty one; without nodes
    // a search finds nothing.
    if (!items_.empty()) {
        // An estimate, not a bound: 100 points reserve 26 places but make 31 nodes.
        nodes_.reserve(2 * items_.size() / kNearPointsInALeaf + 1);
        build(0, items_.size());
    }
}

int CnvNearPoints::build(size_t begin, size_t end) {
    const point3d& first = points_[size_t(items_[begin])];
    Box box{first.x, first.y, first.x, first.y};
    for (size_t i = begin; i < end; ++i) {
        const point3d& at = points_[size_t(items_[i])];
        box = {std::min(box.x0, at.x), std::min(box.y0, at.y), std::max(box.x1, at.x),
               std::max(box.y1, at.y)};
    }
    const int node = int(nodes_.size());
    // Only the stored box is widened; the split below is chosen by the points' own extent.
    nodes_.push_back({{box.x0 - reach_, box.y0 - reach_, box.x1 + reach_, box.y1 + reach_}, begin, end});
    if (end - begin <= kNearPointsInALeaf) {
        return node;
    }
    const bool acrossX = box.x1 - box.x0 >= box.y1 - box.y0;
    const size_t middle = begin + (end - begin) / 2;
    // Halving by place rather than by coordinate leaves neither half empty, so the recursion ends
    // even when all points coincide.
    std::nth_element(items_.begin() + long(begin), items_.begin() + long(middle), items_.begin() + long(end),
                     [this, acrossX](int a, int b) {
                         const point3d& p = points_[size_t(a)];
                         const point3d& q = points_[size_t(b)];
                         return acrossX ? p.x < q.x : p.y < q.y;
                     });
    const int low = build(begin, middle);
    const int high = build(middle, end);
    // Reached by index because the recursive calls append to nodes_ and may move it.
    nodes_[size_t(node)].low = low;
    nodes_[size_t(node)].high = high;
    return node;
}

// Whether the segment passes through the box: the part of it between the box's sides in x, cut to
// the part between its sides in y, is left (Liang and Barsky's clipping).
bool CnvNearPoints::meets(const point3d& a, const point3d& b, const Box& box) {
    double enter = 0, leave = 1;
    const double from[2] = {a.x, a.y}, along[2] = {b.x - a.x, b.y - a.y};
    const double low[2] = {box.x0, box.y0}, high[2] = {box.x1, box.y1};
    for (int axis = 0; axis < 2; ++axis) {
        // A segment that stands still on this axis would divide by zero; it only has to lie
        // between the sides.
        if (along[axis] == 0) {
            if (from[axis] < low[axis] || from[axis] > high[axis]) {
                return false;
            }
            continue;
        }
        double t0 = (low[axis] - from[axis]) / along[axis];
        double t1 = (high[axis] - from[axis]) / along[axis];
        // Running from 10 to 0 past sides 2 and 4 gives 0.8 and 0.6, so they change places.
        if (t0 > t1) {
            std::swap(t0, t1);
        }
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave) {
            return false;
        }
    }
    return true;
}

void CnvNearPoints::near(const point3d& a, const point3d& b, std::vector<int>& found) const {
    found.clear();
    // The loop ends only once this is empty, so the next search starts clean and reuses its
    // storage.
    std::vector<int>& waiting = waiting_;
    if (!nodes_.empty()) {
        waiting.push_back(0);
    }
    while (!waiting.empty()) {
        const Node& node = nodes_[size_t(waiting.back())];
        waiting.pop_back();
        if (!meets(a, b, node.box)) {
            continue;
        }
        if (node.low < 0) {
            found.insert(found.end(), items_.begin() + long(node.begin), items_.begin() + long(node.end));
            continue;
        }
        waiting.push_back(node.low);
        waiting.push_back(node.high);
    }
}
