// Numbered points kept in a tree of boxes, each box halving its points across its wider side, so
// that the points near a segment are found by descending only into the boxes that come within
// reach of it: a segment costs the boxes along it that hold points, whatever its length, where a
// grid of cells costs every cell it crosses.
#pragma once

#include <cmath>
#include <vector>

#include "persistence/point3d.h"

// A point farther out than this many reaches is never found near anything, as the junction reading
// and joining keep such ends apart from every cell of theirs.
constexpr double kCnvFarthestCell = 1e15;

class CnvNearPoints {
  public:
    // Files every point (its number is its place) that can be found within reach of something.
    CnvNearPoints(const std::vector<point3d>& points, double reach);

    // Whether a point lies where it can be filed: a number, and not beyond the farthest cell.
    static bool fileable(const point3d& at, double reach) {
        return std::fabs(at.x / reach) < kCnvFarthestCell && std::fabs(at.y / reach) < kCnvFarthestCell;
    }

    // Every filed point within reach of the segment a-b (of the point a when b is a), and a few
    // more; each once, in no particular order.
    void near(const point3d& a, const point3d& b, std::vector<int>& found) const;

  private:
    struct Box {
        double x0, y0, x1, y1;
    };
    struct Node {
        Box box;                  // of its points, widened by reach
        size_t begin, end;        // its points, by place in items_
        int low = -1, high = -1;  // the halves; none for a leaf
    };

    int build(size_t begin, size_t end);
    static bool meets(const point3d& a, const point3d& b, const Box& box);

    const std::vector<point3d>& points_;
    double reach_;
    std::vector<int> items_;
    std::vector<Node> nodes_;
    mutable std::vector<int> waiting_;  // the nodes a search has still to look into
};
