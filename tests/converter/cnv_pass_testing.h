// Running the converter's passes in tests: lines are put on g_loose_polylines, the passes run over the
// globals, and the fixture frees whatever the globals hold at the end.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "converter/cnv_globals.h"
#include "converter/part_building.h"
#include "tests/converter/polyline/vpolyline_testing.h"

// A line with a pen and, when given, a stroke id.
inline VCnvPolyline* newCnvLine(const PointVector& points, int pen = 1, int id = -1) {
    auto* line = new VCnvPolyline(int(points.size()), points.data());
    line->setPen(pen);
    line->id = id;
    return line;
}

// The lines of a list in list order.
inline std::vector<VCnvPolyline*> linesOf(const col_list<VCnvPolyline>& list) {
    std::vector<VCnvPolyline*> lines;
    cnvForEach(list, [&lines](VCnvPolyline& line) { lines.push_back(&line); });
    return lines;
}

// An axis-parallel rectangle, clockwise or not, closed by a copy of its first point.
inline PointVector rectangle(double x0, double y0, double x1, double y1, bool clockwise = true) {
    if (clockwise) {
        return {{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}, {x0, y0, 0}};
    }
    return {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, {x0, y0, 0}};
}

class CnvPassTest : public testing::Test {
  protected:
    void TearDown() override {
        for (VCnvPolyline* line : linesOf(g_loose_polylines)) {
            delete line->shrunk;
            delete line;
        }
        g_loose_polylines.clear();
        cnvFreeParts();
        g_cnv_prefs = nullptr;
    }

    // Puts the lines on g_loose_polylines, which then holds them for the test.
    static void load(const std::vector<VCnvPolyline*>& lines) {
        for (VCnvPolyline* line : lines) {
            g_loose_polylines.append(line);
        }
    }
};
