// A point of three doubles in millimetres: the persistence library's point attribute type and the
// point of every polyline and point list.
#pragma once

struct point3d {
    double x = 0;
    double y = 0;
    double z = 0;
};
