// The point run of the HPGL reader and the arc tessellation that extends it.
//
// A run holds the points of the stroke being read, in millimetres. Its block is taken once and reused
// for every stroke; it never holds more than kLimit points, and points beyond that are dropped.
#pragma once

#include <vector>

#include "persistence/point3d.h"

class CnvPointRun {
  public:
    static constexpr int kLimit = 16384;

    CnvPointRun() { points_.reserve(kLimit); }

    int count() const { return int(points_.size()); }
    bool empty() const { return points_.empty(); }
    bool full() const { return count() >= kLimit; }
    const point3d* data() const { return points_.data(); }
    // Needs at least one point.
    const point3d& last() const { return points_.back(); }

    // Appends the point unless the run is full.
    void add(const point3d& point) {
        if (!full()) {
            points_.push_back(point);
        }
    }
    // Makes the point the run's only point.
    void restart(const point3d& point) {
        points_.clear();
        points_.push_back(point);
    }
    void clear() { points_.clear(); }

  private:
    std::vector<point3d> points_;
};

// The axis an arc turns about; the arc lies in the plane across it.
enum class CnvArcAxis { z = 0, y = 1, x = 2 };

// Appends the points of an arc that starts at the run's last point and turns by sweep radians about
// centre, by the right-hand rule round the axis (about z a positive sweep runs counter-clockwise).
// The coordinate along the axis is not turned: it moves in even steps from the start's to target's.
// The step is 0.05 rad, 0.025 rad beyond a radius of 25 mm, 0.005 rad beyond 100 mm; an arc of
// fewer than 8 steps gets 8, the last one 1.1 steps long. Intermediate points stop half a step
// before the end point, which lies at the sweep exactly. Nothing is added to an empty run or for a
// radius (in x and y) below 1e-6; a zero sweep adds only the end point.
void cnvAddArcPoints(CnvPointRun& run, const point3d& centre, double sweep, const point3d& target,
                     CnvArcAxis axis);
