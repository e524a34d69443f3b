#include "converter/geometry/boxed_point_list.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "converter/geometry/point_math.h"
#include "converter/geometry/segments.h"
#include "converter/geometry/tolerance.h"

namespace {

using point_math::xyDistance;
using Run = std::vector<point3d>;

bool boxNotComputed(const point3d& minimum, const point3d& maximum) {
    return std::fabs(minimum.x - maximum.x) + std::fabs(minimum.y - maximum.y) +
               std::fabs(minimum.z - maximum.z) <
           kCnvTolerance;
}

// x is tested against the maximum only when it does not lower the minimum.
void widen(double value, double& minimum, double& maximum) {
    if (minimum > value) {
        minimum = value;
    } else if (value > maximum) {
        maximum = value;
    }
}

bool boxesWithin(const point3d& minA, const point3d& maxA, const point3d& minB, const point3d& maxB,
                 double gap) {
    return !(minB.x > maxA.x + gap || maxB.x < minA.x - gap || minB.y > maxA.y + gap ||
             maxB.y < minA.y - gap);
}

// Whether the sample lies beyond tol of the box of segment a-b in x or y: then no point of the
// segment is near it. The margin covers the rounding of the nearest point, which lies in the box.
bool clearOfSegmentBox(const point3d& sample, const point3d& a, const point3d& b, double tol) {
    const double reach = tol + kCnvTolerance;
    return sample.x < std::min(a.x, b.x) - reach || sample.x > std::max(a.x, b.x) + reach ||
           sample.y < std::min(a.y, b.y) - reach || sample.y > std::max(a.y, b.y) + reach;
}

bool segmentNear(const BoxedPointList& reference, const point3d& sample, double tol) {
    for (int k = 1; k < reference.count; ++k) {
        const point3d& a = reference.points[k - 1];
        const point3d& b = reference.points[k];
        if (clearOfSegmentBox(sample, a, b, tol)) {
            continue;
        }
        const point3d foot = cnvNearestPointOnSegment(sample, a, b);
        if (xyDistance(foot, sample) <= tol) {
            return true;
        }
    }
    return false;
}

// The references whose boxes come near the line's, asked in turn from the one that answered last:
// along a shared stretch the same neighbour usually answers at once.
class NearSearch {
  public:
    NearSearch(BoxedPointList& line, col_list<BoxedPointList>& references, double tol) : tol_(tol) {
        point3d minimum, maximum;
        line.bounds(minimum, maximum);
        const col_list_node* node = references.current;
        for (int i = 0; i < references.count; ++i, node = node->next) {
            BoxedPointList* reference = col_list<BoxedPointList>::data_of(node);
            point3d refMin, refMax;
            reference->bounds(refMin, refMax);
            if (boxesWithin(minimum, maximum, refMin, refMax, 2 * tol)) {
                neighbours_.push_back(reference);
            }
        }
    }

    bool empty() const { return neighbours_.empty(); }

    bool near(const point3d& sample) {
        for (size_t i = 0; i < neighbours_.size(); ++i) {
            if (segmentNear(*neighbours_[cursor_], sample, tol_)) {
                return true;
            }
            cursor_ = (cursor_ + 1) % neighbours_.size();
        }
        return false;
    }

  private:
    std::vector<BoxedPointList*> neighbours_;
    size_t cursor_ = 0;
    double tol_;
};

void appendPiece(col_list<BoxedPointList>& pieces, const Run& run) {
    pieces.append(new BoxedPointList(int(run.size()), run.data()));
}

// The pieces between the shared stretches, built sample by sample. kept_ gathers the current
// piece; shared_ the first near sample of a stretch and the line's vertices along it.
class StretchWalk {
  public:
    StretchWalk(col_list<BoxedPointList>& pieces, double minLength, size_t sizeHint)
        : pieces_(pieces), minLength_(minLength) {
        kept_.reserve(sizeHint);
        shared_.reserve(sizeHint);
    }

    void take(const point3d& sample, bool vertex, bool near) {
        if (near == nearBefore_ && (near || !vertex)) {
            if (near && vertex) {
                extendShared(sample);
            }
            return;
        }
        if (!shared_.empty()) {
            closeStretch(sample);
        }
        kept_.push_back(sample);
        if (near) {
            if (kept_.size() >= 2) {
                appendPiece(pieces_, kept_);
            }
            kept_.clear();
        }
        shared_.clear();
        sharedLength_ = 0;
        if (near) {
            extendShared(sample);
        }
        nearBefore_ = near;
    }

    void finish(const point3d& last) {
        if (nearBefore_ && !shared_.empty()) {
            closeStretch(last);
        }
        if (!kept_.empty()) {
            kept_.push_back(last);
            appendPiece(pieces_, kept_);
        }
    }

    bool removed() const { return removed_; }

  private:
    void extendShared(const point3d& sample) {
        if (!shared_.empty()) {
            sharedLength_ += xyDistance(shared_.back(), sample);
        }
        shared_.push_back(sample);
    }

    // A short stretch stays and opens the next piece; a long one is left out.
    void closeStretch(const point3d& end) {
        sharedLength_ += xyDistance(shared_.back(), end);
        if (sharedLength_ < minLength_) {
            kept_.insert(kept_.end(), shared_.begin(), shared_.end());
        } else {
            removed_ = true;
        }
    }

    col_list<BoxedPointList>& pieces_;
    double minLength_;
    Run kept_;
    Run shared_;
    double sharedLength_ = 0;
    bool nearBefore_ = false;
    bool removed_ = false;
};

// The step is added again and again, not multiplied: where a stretch ends depends on it.
void walkSegment(const point3d& start, const point3d& end, double step, NearSearch& search,
                 StretchWalk& walk) {
    const double length = xyDistance(start, end);
    for (double t = 0; t < length; t += step) {
        const bool vertex = t < kCnvTolerance;
        const point3d sample = vertex ? start : point_math::along(start, end, t / length);
        walk.take(sample, vertex, search.near(sample));
    }
}

// The points of a ring walked from its first vertex that no reference comes near, so that a shared
// stretch through the ring's first point is measured whole rather than as two shorter ones; any
// other line, or a ring near a reference all round, as it is.
Run walkedRun(const point3d* points, int count, NearSearch& search) {
    Run run(points, points + count);
    if (count < 3 || !cnvPointsCoincide(points[0], points[count - 1]) || !search.near(points[0])) {
        return run;
    }
    for (int k = 1; k < count - 1; ++k) {
        if (!search.near(points[k])) {
            run.assign(points + k, points + count);
            run.insert(run.end(), points + 1, points + k + 1);
            break;
        }
    }
    return run;
}

// A piece that ends where the next one begins absorbs it; the last piece may join the first.
void joinTouchingPieces(col_list<BoxedPointList>& pieces) {
    pieces.current = pieces.first;
    const int rounds = pieces.count;
    for (int i = 0; i < rounds && pieces.count >= 2; ++i) {
        BoxedPointList* before = pieces.get_current();
        BoxedPointList* after = pieces.get_next(1);
        if (cnvPointsCoincide(before->points[before->count - 1], after->points[0])) {
            Run joined(before->points, before->points + before->count);
            joined.insert(joined.end(), after->points + 1, after->points + after->count);
            after->reset(int(joined.size()));
            memcpy(after->points, joined.data(), sizeof(point3d) * joined.size());
            pieces.remove_node(pieces.current);
            delete before;
        }
        pieces.current = pieces.current->next;
    }
}

}  // namespace

BoxedPointList::BoxedPointList(int count, const point3d* source) : CnvPointArray(count) {
    if (source && points) {
        memcpy(points, source, sizeof(point3d) * size_t(this->count));
    }
}

void BoxedPointList::bounds(point3d& minimum, point3d& maximum) {
    if (count > 0 && boxNotComputed(box_min, box_max)) {
        box_min = box_max = points[0];
        for (int i = 1; i < count; ++i) {
            widen(points[i].x, box_min.x, box_max.x);
            widen(points[i].y, box_min.y, box_max.y);
        }
    }
    minimum = box_min;
    maximum = box_max;
}

bool BoxedPointList::removeSharedStretches(col_list<BoxedPointList>& references,
                                           col_list<BoxedPointList>& pieces, double tol, double minLength) {
    if (count < 2) {
        return false;
    }
    NearSearch search(*this, references, tol);
    if (search.empty()) {
        return false;
    }
    StretchWalk walk(pieces, minLength, size_t(count) + 2);
    const Run walked = walkedRun(points, count, search);
    for (size_t j = 1; j < walked.size(); ++j) {
        walkSegment(walked[j - 1], walked[j], tol / 3, search, walk);
    }
    walk.finish(walked.back());
    if (!walk.removed() || pieces.count == 0) {
        return false;
    }
    joinTouchingPieces(pieces);
    return true;
}

void cnvFreeBoxedPointLists(col_list<BoxedPointList>& list) {
    const col_list_node* node = list.first;
    for (int i = 0; i < list.count; ++i, node = node->next) {
        delete col_list<BoxedPointList>::data_of(node);
    }
    list.clear();
}
