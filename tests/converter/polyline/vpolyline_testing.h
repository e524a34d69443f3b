// Building and inspecting VPolyline objects in the converter's tests.
#pragma once

#include "converter/polyline/vpolyline.h"
#include "tests/converter/point_testing.h"

#include <memory>
#include <vector>

inline std::unique_ptr<VPolyline> makeLine(const PointVector& points, uint32_t flags = 0) {
    auto line = std::make_unique<VPolyline>(points.data(), int(points.size()));
    line->flags = flags;
    return line;
}

inline PointVector pointsOf(const VPolyline& line) {
    return PointVector(line.points, line.points + line.npts);
}

inline std::vector<int> propertiesOf(const VPolyline& line) {
    std::vector<int> positions;
    const col_list_node* node = line.props.first;
    for (int i = 0; i < line.props.count; ++i, node = node->next) {
        positions.push_back(polylinePropertyPosition(node->data));
    }
    return positions;
}

// The square of side 10 at the origin, counter-clockwise from (0, 0).
inline PointVector squareOf10() {
    return {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
}
