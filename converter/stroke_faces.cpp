#include "converter/stroke_faces.h"

#include <cmath>

#include "converter/geometry/segments.h"
#include "converter/near_grid.h"
#include "converter/stroke_arrangement.h"

namespace {

using point_math::planeDistance;

// Open lines of some length with finite coordinates can be part of a drawing; others stay as they are.
bool drawnStroke(const VCnvPolyline& line) {
    if (line.npts < 2 || line.isClosed() || line.totalLength() < kCnvTolerance) {
        return false;
    }
    for (int i = 0; i < line.npts; ++i) {
        if (!std::isfinite(line.points[i].x) || !std::isfinite(line.points[i].y)) {
            return false;
        }
    }
    return true;
}

// The lines' sides and ends, filed for the search of the lines that meet one.
class StrokeIndex {
  public:
    StrokeIndex(const std::vector<VCnvPolyline*>& lines, double reach) : sides_(2 * reach), ends_(2 * reach) {
        for (size_t line = 0; line < lines.size(); ++line) {
            if (!drawnStroke(*lines[line])) {
                continue;
            }
            const VCnvPolyline& stroke = *lines[line];
            for (int i = 0; i + 1 < stroke.npts; ++i) {
                sides_.addSegment(int(sideLine_.size()), stroke.points[i], stroke.points[i + 1]);
                sideLine_.push_back({int(line), i});
            }
            ends_.addPoint(int(line), stroke.points[0]);
            ends_.addPoint(int(line), stroke.points[stroke.npts - 1]);
        }
    }

    // The lines with a side within reach of an end of line, or with an end within reach of one of
    // its sides; maybe some more than once.
    void meeting(const std::vector<VCnvPolyline*>& lines, int line, double reach,
                 std::vector<int>& found) const {
        found.clear();
        const VCnvPolyline& stroke = *lines[size_t(line)];
        std::vector<int> near;
        for (const point3d* end : {&stroke.points[0], &stroke.points[stroke.npts - 1]}) {
            sides_.near(*end, near);
            for (const int side : near) {
                const auto [other, i] = sideLine_[size_t(side)];
                const VCnvPolyline& drawn = *lines[size_t(other)];
                if (planeDistance(*end, cnvNearestPointOnSegment(*end, drawn.points[i],
                                                                 drawn.points[i + 1])) <= reach) {
                    found.push_back(other);
                }
            }
        }
        for (int i = 0; i + 1 < stroke.npts; ++i) {
            const point3d& a = stroke.points[i];
            const point3d& b = stroke.points[i + 1];
            const int steps = int(std::ceil(planeDistance(a, b) / reach));
            for (int k = 0; k <= steps; ++k) {
                ends_.near(point_math::along(a, b, steps > 0 ? double(k) / steps : 0), near);
                for (const int other : near) {
                    const VCnvPolyline& drawn = *lines[size_t(other)];
                    for (const point3d* end : {&drawn.points[0], &drawn.points[drawn.npts - 1]}) {
                        if (planeDistance(*end, cnvNearestPointOnSegment(*end, a, b)) <= reach) {
                            found.push_back(other);
                        }
                    }
                }
            }
        }
    }

  private:
    CnvNearGrid sides_;
    CnvNearGrid ends_;
    std::vector<std::pair<int, int>> sideLine_;  // by side: its line and the side's first point there
};

// The tangled lines and every drawn line that meets them, directly or through others, by place.
std::vector<bool> tangledGroup(const std::vector<VCnvPolyline*>& lines, const std::vector<int>& tangled,
                               double reach) {
    const StrokeIndex index(lines, reach);
    std::vector<bool> in(lines.size(), false);
    std::vector<int> waiting;
    for (const int line : tangled) {
        if (!in[size_t(line)] && drawnStroke(*lines[size_t(line)])) {
            in[size_t(line)] = true;
            waiting.push_back(line);
        }
    }
    std::vector<int> found;
    while (!waiting.empty()) {
        const int line = waiting.back();
        waiting.pop_back();
        index.meeting(lines, line, reach, found);
        for (const int other : found) {
            if (!in[size_t(other)]) {
                in[size_t(other)] = true;
                waiting.push_back(other);
            }
        }
    }
    return in;
}

VCnvPolyline* drawnLine(const std::vector<point3d>& points, const VCnvPolyline& source) {
    auto* line = new VCnvPolyline(int(points.size()), points.data());
    line->copyAttributes(source);
    line->cached_length = 0;
    return line;
}

}  // namespace

void cnvRedrawTangledStrokes(std::vector<VCnvPolyline*>& lines, const std::vector<int>& tangled,
                             double reach) {
    const std::vector<bool> in = tangledGroup(lines, tangled, reach);
    std::vector<const VCnvPolyline*> strokes;
    for (size_t line = 0; line < lines.size(); ++line) {
        if (in[line]) {
            strokes.push_back(lines[line]);
        }
    }
    if (strokes.empty()) {
        return;
    }
    const CnvDrawing drawing = cnvDrawingOf(strokes, reach);
    std::vector<VCnvPolyline*> redrawn;
    redrawn.reserve(lines.size());
    bool placed = false;
    for (size_t line = 0; line < lines.size(); ++line) {
        if (!in[line]) {
            redrawn.push_back(lines[line]);
            continue;
        }
        if (!placed) {
            for (const CnvDrawnFace& face : drawing.faces) {
                redrawn.push_back(drawnLine(face.ring, *strokes[size_t(face.line)]));
            }
            for (const CnvDrawnRest& rest : drawing.rest) {
                redrawn.push_back(drawnLine(rest.points, *strokes[size_t(rest.line)]));
            }
            placed = true;
        }
    }
    for (const VCnvPolyline* stroke : strokes) {
        delete stroke;
    }
    lines = redrawn;
}
