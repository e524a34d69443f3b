#include "converter/page_split.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <vector>

#include "converter/model/list_walk.h"

namespace {

// The band at the right end of every strip that belongs to no page.
constexpr double kPageGap = 0.1;
// Runs of empty strips up to this long are stepped over one by one, as the strips are laid.
constexpr double kStepByStep = 1e6;

// One side of the clipping rectangle: the coordinate it limits and the side it keeps.
struct Side {
    double point3d::*along;  // the limited coordinate
    double point3d::*across;
    bool keepAbove;  // keep points at or above the limit, else at or below
};

constexpr Side kLeft{&point3d::x, &point3d::y, true};
constexpr Side kRight{&point3d::x, &point3d::y, false};
constexpr Side kBottom{&point3d::y, &point3d::x, true};
constexpr Side kTop{&point3d::y, &point3d::x, false};

bool inside(const Side& side, double limit, const point3d& p) {
    return side.keepAbove ? p.*side.along >= limit : p.*side.along <= limit;
}

// Where the segment from q to p meets the limit line; z is always 0.
point3d crossing(const Side& side, double limit, const point3d& q, const point3d& p) {
    point3d k{0, 0, 0};
    k.*side.along = limit;
    k.*side.across = p.*side.across + (p.*side.across - q.*side.across) * (limit - p.*side.along) /
                                          (p.*side.along - q.*side.along);
    return k;
}

void emit(std::vector<point3d>& run, col_list<CnvPointArray>& output) {
    output.append(new CnvPointArray(int(run.size()), run.data()));
    run.clear();
}

void clipRun(const Side& side, double limit, const CnvPointArray& input, col_list<CnvPointArray>& output) {
    if (input.count < 1) {
        return;
    }
    std::vector<point3d> run;
    run.reserve(2 * size_t(input.count));
    if (inside(side, limit, input.points[0])) {
        run.push_back(input.points[0]);
    }
    for (int i = 1; i < input.count; ++i) {
        const point3d& q = input.points[i - 1];
        const point3d& p = input.points[i];
        const bool qIn = inside(side, limit, q);
        const bool pIn = inside(side, limit, p);
        if (qIn && pIn) {
            run.push_back(p);
        } else if (!qIn && !pIn) {
            run.clear();
        } else if (pIn) {
            run.assign({crossing(side, limit, q, p), p});
        } else {
            run.push_back(crossing(side, limit, q, p));
            emit(run, output);
        }
    }
    if (!run.empty()) {
        emit(run, output);
    }
}

void clipSide(const Side& side, double limit, const col_list<CnvPointArray>& input,
              col_list<CnvPointArray>& output) {
    forEachFromCursor(input, [&](const CnvPointArray* run) { clipRun(side, limit, *run, output); });
}

}  // namespace

void cnvClipLeft(double limit, const col_list<CnvPointArray>& input, col_list<CnvPointArray>& output) {
    clipSide(kLeft, limit, input, output);
}

void cnvClipRight(double limit, const col_list<CnvPointArray>& input, col_list<CnvPointArray>& output) {
    clipSide(kRight, limit, input, output);
}

void cnvClipBottom(double limit, const col_list<CnvPointArray>& input, col_list<CnvPointArray>& output) {
    clipSide(kBottom, limit, input, output);
}

void cnvClipTop(double limit, const col_list<CnvPointArray>& input, col_list<CnvPointArray>& output) {
    clipSide(kTop, limit, input, output);
}

void cnvFreeRuns(col_list<CnvPointArray>& runs) {
    forEachFromCursor(runs, [](CnvPointArray* run) { delete run; });
    runs.clear();
}

void cnvClipToRect(const point3d& minimum, const point3d& maximum, const point3d* points, int count,
                   bool closed, col_list<CnvPointArray>& runs) {
    std::vector<point3d> sequence(points, points + count);
    if (closed && count > 0) {
        sequence.push_back(points[0]);
    }
    CnvPointArray whole(int(sequence.size()), sequence.data());
    col_list<CnvPointArray> source;
    source.append(&whole);
    col_list<CnvPointArray> other;
    cnvClipLeft(minimum.x, source, runs);
    cnvClipRight(maximum.x, runs, other);
    cnvFreeRuns(runs);
    cnvClipBottom(minimum.y, other, runs);
    cnvFreeRuns(other);
    cnvClipTop(maximum.y, runs, other);
    cnvFreeRuns(runs);
    runs = other;
    other.clear();
}

namespace {

// The x range of every line, to tell empty strips without clipping.
struct XRange {
    double low;
    double high;
};

// One strip, its two edges laid by adding the page size again and again from 0 and size - 0.1.
struct Strip {
    double x0;
    double x1;

    void advance(double pageSize) {
        x0 += pageSize;
        x1 += pageSize;
    }

    bool reachedBy(const std::vector<XRange>& ranges) const {
        return std::any_of(ranges.begin(), ranges.end(),
                           [this](const XRange& range) { return range.low <= x1 && range.high >= x0; });
    }

    // Moves on over the empty strips before the next one that a line's x range reaches. A long run of
    // them is skipped by one multiplication, which a drawing of sane size never needs.
    void skipEmpty(double pageSize, const std::vector<XRange>& ranges) {
        if (reachedBy(ranges)) {
            return;
        }
        double ahead = HUGE_VAL;
        for (const XRange& range : ranges) {
            if (range.low > x1) {
                ahead = std::min(ahead, range.low);
            }
        }
        if (ahead == HUGE_VAL) {
            return;
        }
        const double strips = std::floor((ahead - x0) / pageSize);
        if (strips > kStepByStep) {
            x0 += strips * pageSize;
            x1 += strips * pageSize;
            return;
        }
        for (double k = 0; k < strips; ++k) {
            advance(pageSize);
        }
    }
};

// The pieces of every line in the strip, appended to pieces.
void clipStrip(const Strip& strip, double ymin, double ymax, const col_list<VCnvPolyline>& lines,
               col_list<VCnvPolyline>& pieces) {
    forEachFromCursor(lines, [&](const VCnvPolyline* line) {
        col_list<CnvPointArray> runs;
        cnvClipToRect({strip.x0, ymin, 0}, {strip.x1, ymax, 0}, line->points, line->npts, line->isClosed(),
                      runs);
        forEachFromCursor(runs, [&](const CnvPointArray* run) {
            auto* piece = new VCnvPolyline(run->count, run->points);
            piece->setPen(line->pen());
            pieces.append(piece);
        });
        cnvFreeRuns(runs);
    });
}

}  // namespace

void cnvSplitPages(double pageSize, col_list<VCnvPolyline>& lines, long maxPages) {
    if (!(pageSize >= kPageGap)) {
        lines.clear();
        return;
    }
    double ymin = DBL_MAX;
    double xmax = -DBL_MAX;
    double ymax = -DBL_MAX;
    std::vector<XRange> ranges;
    forEachFromCursor(lines, [&](const VCnvPolyline* line) {
        if (line->npts < 1) {
            return;
        }
        point3d low;
        point3d high;
        line->extents(low, high);
        ymin = std::min(ymin, low.y);
        xmax = std::max(xmax, high.x);
        ymax = std::max(ymax, high.y);
        ranges.push_back({low.x, high.x});
    });
    col_list<VCnvPolyline> pieces;
    long pages = 0;
    for (Strip strip{0, pageSize - kPageGap}; xmax > strip.x0; strip.advance(pageSize)) {
        strip.skipEmpty(pageSize, ranges);
        if (pages == maxPages) {
            fprintf(stderr,
                    "Warning: the drawing reaches beyond %ld pages; the pages after them are left out\n",
                    maxPages);
            break;
        }
        clipStrip(strip, ymin, ymax, lines, pieces);
        ++pages;
        // Far enough out a page is narrower than the spacing of doubles: no further strip exists.
        if (strip.x0 + pageSize == strip.x0) {
            break;
        }
    }
    lines = pieces;
    lines.current = lines.first;
    pieces.clear();
}
