// The x-y distance measure of the offset repairs (distanceToPolyline), in two forms that give the
// same answers: a scan of the whole array, and a grid of the segments' cells for the many
// questions one offset asks of the same array.
#pragma once

#include "persistence/point3d.h"

#include <vector>

// The points i in [first, last) are measured, with the segments ending at them.
struct DistanceWindow {
    int first;
    int last;
};

// An open path near one end (r below 0.4 of the way along, or above 0.6) is not measured against
// the segments lying wholly within its far third of `length`, so an end coming round near the
// other end of the path is no fault. A closed path is measured whole.
DistanceWindow distanceWindow(double r, int n, const point3d* points, bool closed, double length);

// The nearest candidate to P, offered in any order: the smallest distance wins, and of equal ones
// the one a scan in index order meets first (point i, then the segment ending at i, the closing
// segment last). The first point counts always, with index 0, and is beaten only by a nearer one.
class NearestCandidate {
  public:
    NearestCandidate(const point3d& p, const point3d* points);
    void offerPoint(int i);
    void offerSegment(int i);  // from point i - 1 to point i
    void offerClosing(int n);  // from point 0 to point n - 1, index n - 1
    // No candidate still to come can win when it lies at least this far away.
    double bound() const;
    double result(int* nearest) const;

  private:
    void offer(double distance, long order, int index);

    point3d p_;
    const point3d* points_;
    double start_;
    double best_;
    long order_ = 0;
    int index_ = 0;
};

// A uniform grid over the array's x-y box; each cell lists the segments passing through it.
class SegmentGrid {
  public:
    SegmentGrid(int n, const point3d* points, bool closed, double length);
    // distanceToPolyline (r, P, n, points, nearest, closed, length).
    double distance(double r, const point3d& p, int* nearest) const;

  private:
    void addSegment(int segment, const point3d& a, const point3d& b, bool count);
    int column(double x) const;
    int row(double y) const;
    void visit(int cx, int cy, const point3d& p, const DistanceWindow& window,
               NearestCandidate& nearest) const;
    // The cell lies farther from P than the bound: nothing listed in it can win.
    bool cellBeyond(int x, int y, const point3d& p, double bound) const;
    // The segment's x-y box lies farther from P than the bound: neither it nor its end can win.
    bool boxBeyond(int segment, const point3d& p, double bound) const;

    int n_;
    const point3d* points_;
    bool closed_;
    double length_;
    DistanceWindow nearStart_, nearEnd_, whole_;
    double x0_ = 0, y0_ = 0, cell_ = 0;
    int columns_ = 0, rows_ = 0;
    std::vector<int> cellStart_;  // segments of cell c: entries_[cellStart_[c] .. cellStart_[c + 1])
    std::vector<int> entries_;    // segment i runs from point i - 1 to point i; n stands for the closing one
    std::vector<double> boxes_;   // x-y box of segment i: low x, low y, high x, high y at 4 i
};
