#include "converter/page_split.h"

#include <algorithm>
#include <cfloat>
#include <vector>

#include "converter/model/list_walk.h"

namespace {

// The band at the right end of every strip that belongs to no page.
constexpr double kPageGap = 0.1;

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

void cnvSplitPages(double pageSize, col_list<VCnvPolyline>& lines) {
    if (!(pageSize >= kPageGap)) {
        lines.clear();
        return;
    }
    double ymin = DBL_MAX;
    double xmax = -DBL_MAX;
    double ymax = -DBL_MAX;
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
    });
    col_list<VCnvPolyline> pieces;
    for (double x0 = 0, x1 = pageSize - kPageGap; xmax > x0; x0 += pageSize, x1 += pageSize) {
        forEachFromCursor(lines, [&](const VCnvPolyline* line) {
            col_list<CnvPointArray> runs;
            cnvClipToRect({x0, ymin, 0}, {x1, ymax, 0}, line->points, line->npts, line->isClosed(), runs);
            forEachFromCursor(runs, [&](const CnvPointArray* run) {
                auto* piece = new VCnvPolyline(run->count, run->points);
                piece->setPen(line->pen());
                pieces.append(piece);
            });
            cnvFreeRuns(runs);
        });
    }
    lines = pieces;
    lines.current = lines.first;
    pieces.clear();
}
