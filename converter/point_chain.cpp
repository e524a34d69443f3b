#include "converter/point_chain.h"

#include <cstdlib>
#include <utility>

namespace {

// The end pairs in the order they are weighed: (other's end, this line's end), 0 the first, 1 the last.
constexpr int kEndPairs[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};

// Ends that a junction reserved join only each other; the others join any end that is not reserved.
bool mayJoin(const VCnvPolyline& a, int aEnd, const VCnvPolyline& b, int bEnd) {
    if (a.end_mate[aEnd] < 0 && b.end_mate[bEnd] < 0) {
        return true;
    }
    return a.end_mate[aEnd] == b.end_key[bEnd] && b.end_mate[bEnd] == a.end_key[aEnd];
}

void swapEnds(VCnvPolyline& line) {
    std::swap(line.end_key[0], line.end_key[1]);
    std::swap(line.end_mate[0], line.end_mate[1]);
}

void takeEnd(VCnvPolyline& line, int end, const VCnvPolyline& other, int otherEnd) {
    line.end_key[end] = other.end_key[otherEnd];
    line.end_mate[end] = other.end_mate[otherEnd];
}

}  // namespace

void PointChain::append(const VCnvPolyline& line, bool skipFirst) {
    back_.insert(back_.end(), line.points + (skipFirst ? 1 : 0), line.points + line.npts);
}

void PointChain::prepend(const VCnvPolyline& line, bool replaceFirst) {
    int next = line.npts - 1;
    if (replaceFirst) {
        (front_.empty() ? back_.front() : front_.back()) = line.points[next--];
    }
    for (; next >= 0; --next) {
        front_.push_back(line.points[next]);
    }
}

void PointChain::moveInto(VCnvPolyline& line) const {
    const int count = size();
    auto* block = static_cast<point3d*>(malloc(sizeof(point3d) * size_t(count > 0 ? count : 1)));
    for (int i = 0; i < count; ++i) {
        block[i] = (*this)[i];
    }
    line.adoptPoints(block, count);
}

// The four end pairs are weighed in one order, so equal gaps always join the same way: the earliest
// of the nearest wins.
bool cnvPlanJoin(const VCnvPolyline& line, int count, bool closed, const point3d& first, const point3d& last,
                 VCnvPolyline& other, double tolerance, CnvJoin& join) {
    if (count < 2 || other.npts < 2 || closed || other.isClosed() || other.length(false) < kCnvTolerance) {
        return false;
    }
    const point3d* otherEnds[2] = {&other.points[0], &other.points[other.npts - 1]};
    const point3d* ends[2] = {&first, &last};
    int nearest = -1;
    double gap = 0;
    for (int i = 0; i < 4; ++i) {
        const int otherEnd = kEndPairs[i][0];
        const int end = kEndPairs[i][1];
        if (!mayJoin(other, otherEnd, line, end)) {
            continue;
        }
        const double d = point_math::planeDistance(*otherEnds[otherEnd], *ends[end]);
        if (nearest < 0 || d < gap) {
            nearest = i;
            gap = d;
        }
    }
    if (nearest < 0 || !(gap <= tolerance + kCnvTolerance)) {
        return false;
    }
    join = {kEndPairs[nearest][0], kEndPairs[nearest][1], gap <= kCnvTolerance};
    return true;
}

void cnvMakeJoin(VCnvPolyline& line, PointChain& chain, const VCnvPolyline& other, const CnvJoin& join) {
    if (join.otherEnd == 0) {  // this line, turned to end where other starts, then other
        if (join.end == 0) {
            chain.reverse();
            swapEnds(line);
        }
        chain.append(other, join.touching);
        takeEnd(line, 1, other, 1);
    } else {  // other, then this line from the end that other reaches
        if (join.end == 1) {
            chain.reverse();
            swapEnds(line);
        }
        chain.prepend(other, join.touching);
        takeEnd(line, 0, other, 0);
    }
}
