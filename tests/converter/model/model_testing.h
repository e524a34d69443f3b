// Building scaled parts and parts in the model's tests.
#pragma once

#include "converter/model/vbase_part.h"
#include "converter/model/vbase_scaled_part.h"
#include "tests/converter/polyline/vpolyline_testing.h"

#include <vector>

// Appends a line of points and flags to part and answers it (the part owns it).
inline VPolyline* addLine(VBaseScaledPart& part, const PointVector& points, uint32_t flags = 0) {
    VPolyline* line = makeLine(points, flags).release();
    part.lines.append(line);
    return line;
}

// The part's lines from its first node.
inline std::vector<VPolyline*> linesOf(const VBaseScaledPart& part) {
    std::vector<VPolyline*> result;
    const col_list_node* node = part.lines.first;
    for (int i = 0; i < part.lines.count; ++i, node = node->next) {
        result.push_back(part.lines.data_of(node));
    }
    return result;
}

// The closed square from (x0, y0) to (x1, y1), counter-clockwise from the low corner.
inline PointVector rectangle(double x0, double y0, double x1, double y1) {
    return {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
}
