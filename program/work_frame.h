// A coordinate frame: program coordinates around an origin, placed in machine coordinates at an
// offset along three axes. Used as the workplane of a run and as the workpiece frame that the
// operator measures on a rotated workpiece, which lives in a text file of its own.
#pragma once

#include "geometry/path_point.h"
#include "persistence/point3d.h"

#include <string>

class DumpText;

struct WorkFrame {
    double X0 = 0, Y0 = 0, Z0 = 0;        // origin in program coordinates, mm
    double OffX = 0, OffY = 0, OffZ = 0;  // where the origin lies in machine coordinates, mm
    double VxX = 1, VxY = 0, VxZ = 0;     // the frame's axes in machine coordinates
    double VyX = 0, VyY = 1, VyZ = 0;
    double VzX = 0, VzY = 0, VzZ = 1;

    // The identity frame.
    WorkFrame() = default;
    // Each axis is scaled to unit length, unless it is too short to have a direction.
    WorkFrame(const point3d& origin, const point3d& offset, const point3d& xAxis, const point3d& yAxis,
              const point3d& zAxis);

    bool isIdentity() const;
    // Program point to machine point; A, B, C, F, S and N are copied.
    PathPoint map(const PathPoint& p) const;
    // Machine point to program point, by projection on each axis.
    PathPoint inverseMap(const PathPoint& p) const;

    // The workpiece transform file: false when it cannot be opened, or (reading) when a group of
    // three values is missing; the values read before that group stay in the frame.
    bool readFile(const std::string& path);
    bool writeFile(const std::string& path) const;
    // The 15 values as "%g", without a line end.
    void dump(DumpText& out) const;
};
