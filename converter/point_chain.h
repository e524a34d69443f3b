// The points of a line that joining grows at either end and turns round, each in time that does not
// grow with the line: two stacks back to back, the front one held backwards. The sequence is the
// front stack read from its top down, then the back stack from its bottom up; turning the sequence
// round is swapping the stacks, and both stacks grow in place with doubling capacity, so a line
// joined from n strokes costs time in proportion to its points, not to n times them.
#pragma once

#include <vector>

#include "converter/vcnv_polyline.h"
#include "persistence/point3d.h"

class PointChain {
  public:
    PointChain(const point3d* points, int count) : back_(points, points + count) {}

    int size() const { return int(front_.size() + back_.size()); }
    const point3d& operator[](int i) const {
        const int inFront = int(front_.size());
        return i < inFront ? front_[size_t(inFront - 1 - i)] : back_[size_t(i - inFront)];
    }
    const point3d& first() const { return (*this)[0]; }
    const point3d& last() const { return (*this)[size() - 1]; }
    // VCnvPolyline::isClosed on these points.
    bool isClosed() const {
        return cnvRunIsClosed(size(), [this](int i) { return (*this)[i]; });
    }

    void reverse() { front_.swap(back_); }
    // The line's points after the last one; skipFirst leaves out the line's first point.
    void append(const VCnvPolyline& line, bool skipFirst);
    // The line's points before the first one, in their order; replaceFirst puts the line's last
    // point in place of this sequence's first instead of before it.
    void prepend(const VCnvPolyline& line, bool replaceFirst);

    // The line's points become this sequence, in a block of exactly its size.
    void moveInto(VCnvPolyline& line) const;

  private:
    std::vector<point3d> front_;  // the sequence's head, last element first
    std::vector<point3d> back_;   // the rest, in order
};

// How VCnvPolyline::joinWith joins other onto a line: which end of other (0 the first, 1 the last)
// meets which end of the line, and whether the two are one point.
struct CnvJoin {
    int otherEnd = 0;
    int end = 0;
    bool touching = false;
};

// The join that joinWith would make of other onto the line, whose points (count of them, closed or
// not) run from first to last, wherever they are held; false when it refuses. Only the line's
// junction ends are read of the line itself.
bool cnvPlanJoin(const VCnvPolyline& line, int count, bool closed, const point3d& first, const point3d& last,
                 VCnvPolyline& other, double tolerance, CnvJoin& join);
// Makes the join on the chain that holds the line's points; the line's junction ends follow it.
void cnvMakeJoin(VCnvPolyline& line, PointChain& chain, const VCnvPolyline& other, const CnvJoin& join);
