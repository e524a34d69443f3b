// A point buffer: `count` valid points at the front of `points`, whose size is the room the
// buffer has, and the colour a drawing gave them (0 when made).
#pragma once

#include "persistence/point3d.h"

#include <vector>

struct PointList {
    int count = 0;
    std::vector<point3d> points;
    int colour = 0;

    PointList() = default;
    // n points, count n; their z is 0 and their x and y are left to the filler.
    explicit PointList(int n);

    // Smooths each corner with a few points on a curve of about `size` mm (at most 2) and adds
    // approach points on long segments. Only corners whose cosine is below cosineLimit are
    // rounded, and of those with side > 0 only left turns, with side < 0 only right turns.
    void roundCorners(double size, double cosineLimit, int side);

    // Joins the other list to this one at their nearest ends (reversing as needed) when those lie
    // within maxDistance; a shared end point is kept once. false, nothing changed, otherwise.
    bool joinNearestEnds(const PointList& other, double maxDistance);
};

// Appends a point, growing the buffer in steps of 32 points when it is full.
void appendPointGrow(PointList& list, const point3d& p);
