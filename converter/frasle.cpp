/*
 * Rearranges the lines of the parts so that near-vertical ones do not start close to the lowest or
 * highest y of the whole set, by reversing them, cutting them or detaching their first segment.
 * The limits are measured once, before any line changes. Each line then passes through a recursive
 * placement that sends it or its pieces to the part's new list or to a list of dropped lines. Flat
 * lines are turned afterwards, and dropped lines are freed at the very end, when it is known which
 * ones are still held.
 */
#include "converter/frasle.h"

#include <cmath>
#include <cstdio>
#include <unordered_set>

#include "converter/geometry/tolerance.h"

namespace {

constexpr int kFirstPen = 1;
constexpr int kLastPen = 5;
constexpr double kNearLimit = 100;   // a start this close to a limit (inclusive) is moved away
constexpr double kShortLine = 100;   // shorter two-point lines are only reversed
constexpr double kUpright = 10;      // the most the ends of a near-vertical line differ in x
constexpr double kOverlapFrom = 10;  // halves of a longer split (plane length) overlap
constexpr double kHalfOverlap = 5;   // each half of a split reaches this far past the middle
constexpr double kShortestKept = kCnvTolerance;

struct Limits {
    double yLo;
    double yHi;
    bool near(double y) const { return std::fabs(y - yLo) <= kNearLimit || std::fabs(y - yHi) <= kNearLimit; }
};

class StartMover {
  public:
    StartMover(const Limits& limits, col_list<VCnvPolyline>* out, std::vector<VCnvPolyline*>* dropped)
        : limits_(limits), out_(out), dropped_(dropped) {}

    void place(VCnvPolyline* line) {
        if (line->pen() < kFirstPen || line->pen() > kLastPen) {
            drop(line);
        } else if (line->isClosed()) {
            placeSides(line);
        } else if (line->npts < 2) {
            // With limits 0 and 1000, a start at y = 80 or 900 counts as near and one at 150 does
            // not.
            passOn(line);
        } else if (!limits_.near(line->points[0].y) ||
                   std::fabs(line->points[0].x - line->points[line->npts - 1].x) > kUpright) {
            passOn(line);
        } else if (line->npts == 2) {
            placeSegment(line);
        } else {
            fputs("avoidStartOnLimits 2\n", stderr);
            // The first segment becomes a line of its own, reversed so that it starts at the
            // second point, where the rest now starts too. With limits 0 and 1000, (0,0), (0,300),
            // (5,600) gives (0,300) to (0,0) and (0,300) to (5,600). The piece must be made before
            // the first point is removed; the rest is not checked again.
            VCnvPolyline* first = piece(*line, line->points[0], line->points[1]);
            first->reverse();
            place(first);
            line->removeFirstPoints(1);
            passOn(line);
        }
    }

  private:
    static VCnvPolyline* piece(const VCnvPolyline& source, const point3d& from, const point3d& to) {
        const point3d ends[2] = {from, to};
        auto* made = new VCnvPolyline(2, ends);
        made->copyAttributes(source);
        return made;
    }

    void placeSides(VCnvPolyline* line) {
        const int n = line->npts;
        for (int i = 0; i < n; ++i) {
            // The modulo adds the closing side, from the last point back to the first.
            place(piece(*line, line->points[i], line->points[(i + 1) % n]));
        }
        drop(line);
    }

    // A long segment that reaches from one limit zone to another is cut in two halves overlapping
    // around the middle: the far half first, then the near one, each placed again.
    void placeSegment(VCnvPolyline* line) {
        point3d& start = line->points[0];
        point3d& end = line->points[1];
        // Reversing is enough when the other end is away from both limits; a short line is
        // reversed even if it is not.
        if (line->totalLength() < kShortLine || !limits_.near(end.y)) {
            line->reverse();
            passOn(line);
            return;
        }
        const point3d middle{(start.x + end.x) / 2, (start.y + end.y) / 2, (start.z + end.z) / 2};
        const point3d d{end.x - start.x, end.y - start.y, end.z - start.z};
        const double planeLength = std::hypot(d.x, d.y);
        point3d farStart = middle;
        point3d nearEnd = middle;
        if (planeLength > kOverlapFrom) {
            // For (0,0) to (0,1000) with limits 0 and 1000, k = 5 / 1000, so the far half runs
            // from y = 495 to 1000 and the near one from 0 to 505. Placed again, the near half is
            // reversed, and both then start in the middle.
            const double k = kHalfOverlap / planeLength;
            farStart = {middle.x - k * d.x, middle.y - k * d.y, middle.z - k * d.z};
            nearEnd = {middle.x + k * d.x, middle.y + k * d.y, middle.z + k * d.z};
        }
        VCnvPolyline* farHalf = piece(*line, farStart, end);
        // end refers into the line itself, so the far half has to be made before this overwrites
        // it.
        end = nearEnd;
        place(farHalf);
        place(line);
    }

    void passOn(VCnvPolyline* line) {
        if (line->totalLength() >= kShortestKept) {
            out_->append(line);
        } else {
            drop(line);
        }
    }

    void drop(VCnvPolyline* line) {
        if (dropped_) {
            // The line is only recorded, not freed, because a part's outline or another list may
            // still point to it.
            dropped_->push_back(line);
        }
    }

    Limits limits_;
    col_list<VCnvPolyline>* out_;
    std::vector<VCnvPolyline*>* dropped_;
};

// An open line without height runs toward smaller x.
void turnFlatLineLeft(VCnvPolyline& line) {
    if (line.npts < 1 || line.isClosed()) {
        return;
    }
    point3d low;
    point3d high;
    line.extents(low, high);
    // Both ends of such a line have practically the same y, so turning it does not bring its start
    // closer to a limit.
    if (high.y - low.y < kCnvTolerance && line.points[line.npts - 1].x > line.points[0].x) {
        line.reverse();
    }
}

// Frees the lines no part keeps and no orphan list holds, each once.
void freeDropped(const std::vector<VCnvPolyline*>& dropped, col_list<CnvPart>& parts) {
    // A line dropped from one place may still be held in another, so what is kept is gathered from
    // all parts and the orphans before anything is deleted.
    std::unordered_set<VCnvPolyline*> kept;
    cnvForEach(parts, [&kept](CnvPart& part) {
        cnvForEach(part.lines, [&kept](VCnvPolyline& line) { kept.insert(&line); });
    });
    cnvForEach(g_orphan_lines, [&kept](VCnvPolyline& line) { kept.insert(&line); });
    std::unordered_set<VCnvPolyline*> freed;
    for (VCnvPolyline* line : dropped) {
        if (kept.count(line) == 0 && freed.insert(line).second) {
            delete line->shrunk;
            delete line;
        }
    }
    cnvForEach(parts, [&freed](CnvPart& part) {
        // An outline may point to a line just freed; only its address is compared here, and the
        // pointer is cleared.
        if (freed.count(part.outline) != 0) {
            part.outline = nullptr;
        }
    });
}

}  // namespace

void avoidStartOnLimits(VCnvPolyline* line, double yLo, double yHi, col_list<VCnvPolyline>* out,
                        std::vector<VCnvPolyline*>* dropped) {
    StartMover(Limits{yLo, yHi}, out, dropped).place(line);
}

void cnvFrasleParts(col_list<CnvPart>& parts) {
    double extents[6] = {0, 0, 0, 0, 0, 0};
    cnvPartsExtents(extents, parts);
    std::vector<VCnvPolyline*> dropped;
    cnvForEach(parts, [&](CnvPart& part) {
        // Results go to a separate list, so the walk over part.lines does not meet the pieces it
        // has just made.
        col_list<VCnvPolyline> placed;
        part.lines.current = part.lines.first;
        cnvForEach(part.lines, [&](VCnvPolyline& line) {
            avoidStartOnLimits(&line, extents[1], extents[4], &placed, &dropped);
        });
        part.lines = placed;
        cnvForEach(part.lines, turnFlatLineLeft);
    });
    // Freeing waits until all parts are done, since a line dropped from one part may still be in
    // the list of a later one.
    freeDropped(dropped, parts);
}
