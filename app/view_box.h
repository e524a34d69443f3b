// The box of the work-area view: the table's travel, the part of it the operator asked to see and the
// part mapped onto the drawing area, each as the least and greatest X, Y and Z in millimetres.
#pragma once

struct ViewBox {
    double minX = 0, minY = 0, minZ = 0;
    double maxX = 0, maxY = 0, maxZ = 0;
};
