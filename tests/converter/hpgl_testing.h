// Reading plots through the HPGL reader in tests: the lines it appends to g_loose_polylines are taken
// off the list and owned by the test.
#pragma once

#include "converter/cnv_globals.h"
#include "converter/hpgl_reader.h"
#include "tests/converter/polyline/vpolyline_testing.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using LineVector = std::vector<std::unique_ptr<VCnvPolyline>>;

// The text written the number of times over.
inline std::string repeat(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) {
        all += text;
    }
    return all;
}

// Every line of g_loose_polylines, in list order; the list is left empty.
inline LineVector takeLooseLines() {
    LineVector lines;
    const col_list_node* node = g_loose_polylines.first;
    for (int i = 0; i < g_loose_polylines.count; ++i, node = node->next) {
        lines.emplace_back(static_cast<VCnvPolyline*>(node->data));
    }
    g_loose_polylines.clear();
    return lines;
}

struct LineSpec {
    int pen;
    PointVector points;
};

// Lines made from specs, owned here, and a list that points at them.
class LineList {
  public:
    explicit LineList(const std::vector<LineSpec>& specs) {
        for (const LineSpec& spec : specs) {
            lines_.push_back(std::make_unique<VCnvPolyline>(int(spec.points.size()), spec.points.data()));
            lines_.back()->setPen(spec.pen);
            list.append(lines_.back().get());
        }
    }
    col_list<VCnvPolyline> list;

  private:
    LineVector lines_;
};

// The lines that reading the plot file makes.
inline LineVector readPlotFile(const std::string& path) {
    cnvReadHpglFile(path);
    return takeLooseLines();
}

// The lowest and highest x and y over every point of every line.
struct PlotExtents {
    double minX = 1e300;
    double minY = 1e300;
    double maxX = -1e300;
    double maxY = -1e300;
};

inline PlotExtents extentsOf(const LineVector& lines) {
    PlotExtents box;
    for (const auto& line : lines) {
        for (const point3d& point : pointsOf(*line)) {
            box.minX = std::min(box.minX, point.x);
            box.minY = std::min(box.minY, point.y);
            box.maxX = std::max(box.maxX, point.x);
            box.maxY = std::max(box.maxY, point.y);
        }
    }
    return box;
}
