/*
 * Converts points between program and machine coordinates and keeps the frame as text. map weights
 * the three axes by the point's distances from the origin and adds them to the offset; inverseMap
 * projects back on each axis, which undoes map only while the axes stand at right angles. One
 * table of member pointers gives readFile, writeFile and dump the same order of values. Only the
 * constructor that takes axes normalises them, so the projection allows for axes of other lengths.
 */
#include "program/work_frame.h"

#include "program/dump_text.h"

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// Below this a length counts as zero: no direction to normalise or project on.
constexpr double kTinyLength = 1e-6;

double length(double x, double y, double z) {
    return std::sqrt(x * x + y * y + z * z);
}

void normalise(double& x, double& y, double& z) {
    // A vector too short to have a direction stays as it is, so a zero axis does not become NaN.
    const double l = length(x, y, z);
    if (l > kTinyLength) {
        x /= l;
        y /= l;
        z /= l;
    }
}

// The parameter of e's projection on an axis, 0 when either has no length.
double projection(const double e[3], double ax, double ay, double az) {
    const double axisLength = length(ax, ay, az);
    if (length(e[0], e[1], e[2]) < kTinyLength || axisLength < kTinyLength) {
        return 0;
    }
    // The squared length makes up for an axis that is not of unit length: e = (6, 0, 0) on the
    // axis (2, 0, 0) gives 12 / 4 = 3, and 3 times the axis is e again.
    return (e[0] * ax + e[1] * ay + e[2] * az) / (axisLength * axisLength);
}

struct FileCloser {
    // unique_ptr calls this for non-null pointers only, so a failed fopen is not passed to fclose.
    void operator()(FILE* f) const { fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// The five groups of three values, as the file and the dump print them.
const char* const kGroupNames[5][3] = {{"X0", "Y0", "Z0"},
                                       {"OffX", "OffY", "OffZ"},
                                       {"VxX", "VxY", "VxZ"},
                                       {"VyX", "VyY", "VyZ"},
                                       {"VzX", "VzY", "VzZ"}};

// A blank before a group matches any white space, so the groups may also stand on lines of their own.
const char* const kReadGroups[5] = {"X0=%lf Y0=%lf Z0=%lf", " OffX=%lf OffY=%lf OffZ=%lf",
                                    " VxX=%lf VxY=%lf VxZ=%lf", " VyX=%lf VyY=%lf VyZ=%lf",
                                    " VzX=%lf VzY=%lf VzZ=%lf"};

// The frame's fields in file order.
double WorkFrame::*const kFields[15] = {&WorkFrame::X0,   &WorkFrame::Y0,   &WorkFrame::Z0,  &WorkFrame::OffX,
                                        &WorkFrame::OffY, &WorkFrame::OffZ, &WorkFrame::VxX, &WorkFrame::VxY,
                                        &WorkFrame::VxZ,  &WorkFrame::VyX,  &WorkFrame::VyY, &WorkFrame::VyZ,
                                        &WorkFrame::VzX,  &WorkFrame::VzY,  &WorkFrame::VzZ};

// "X0=1 Y0=2 Z0=3 " and the like, each value written by value; the last group has no trailing blank.
template <class WriteValue>
void writeGroups(const WorkFrame& frame, WriteValue writeValue) {
    for (int g = 0; g < 5; ++g) {
        for (int i = 0; i < 3; ++i) {
            // Group 2, value 1 is field 7, VxY. The last argument is false only for VzZ, which
            // ends the text.
            writeValue(kGroupNames[g][i], frame.*kFields[g * 3 + i], g < 4 || i < 2);
        }
    }
}

}  // namespace

WorkFrame::WorkFrame(const point3d& origin, const point3d& offset, const point3d& xAxis, const point3d& yAxis,
                     const point3d& zAxis)
    : X0(origin.x),
      Y0(origin.y),
      Z0(origin.z),
      OffX(offset.x),
      OffY(offset.y),
      OffZ(offset.z),
      VxX(xAxis.x),
      VxY(xAxis.y),
      VxZ(xAxis.z),
      VyX(yAxis.x),
      VyY(yAxis.y),
      VyZ(yAxis.z),
      VzX(zAxis.x),
      VzY(zAxis.y),
      VzZ(zAxis.z) {
    normalise(VxX, VxY, VxZ);
    normalise(VyX, VyY, VyZ);
    normalise(VzX, VzY, VzZ);
}

bool WorkFrame::isIdentity() const {
    const double sums[5] = {
        std::fabs(X0) + std::fabs(Y0) + std::fabs(Z0),
        std::fabs(OffX) + std::fabs(OffY) + std::fabs(OffZ),
        std::fabs(VxX - 1) + std::fabs(VxY) + std::fabs(VxZ),
        std::fabs(VyX) + std::fabs(VyY - 1) + std::fabs(VyZ),
        std::fabs(VzX) + std::fabs(VzY) + std::fabs(VzZ - 1),
    };
    for (double sum : sums) {
        // The negated test also catches NaN, which compares false with everything and so is no
        // identity.
        if (!(sum < kTinyLength)) {
            return false;
        }
    }
    return true;
}

PathPoint WorkFrame::map(const PathPoint& p) const {
    const double dx = p.x - X0, dy = p.y - Y0, dz = p.z - Z0;
    PathPoint r = p;
    // With origin (10, 0, 0), offset (100, 50, 0), X axis (0, 1, 0) and Y axis (-1, 0, 0), the
    // point (12, 0, 0) has dx = 2 and lands on (100, 52, 0).
    r.x = OffX + dx * VxX + dy * VyX + dz * VzX;
    r.y = OffY + dx * VxY + dy * VyY + dz * VzY;
    r.z = OffZ + dx * VxZ + dy * VyZ + dz * VzZ;
    return r;
}

PathPoint WorkFrame::inverseMap(const PathPoint& p) const {
    const double e[3] = {p.x - OffX, p.y - OffY, p.z - OffZ};
    PathPoint r = p;
    // The same example backwards: e = (0, 2, 0) projects on the X axis as 2, so x is 10 + 2 = 12.
    // An axis without length gives the origin's value.
    r.x = X0 + projection(e, VxX, VxY, VxZ);
    r.y = Y0 + projection(e, VyX, VyY, VyZ);
    r.z = Z0 + projection(e, VzX, VzY, VzZ);
    return r;
}

bool WorkFrame::readFile(const std::string& path) {
    File f(fopen(path.c_str(), "r"));
    if (!f) {
        return false;
    }
    for (int g = 0; g < 5; ++g) {
        // Values go straight into the frame, so a caller that must keep its old frame on failure
        // reads into another one.
        if (fscanf(f.get(), kReadGroups[g], &(this->*kFields[g * 3]), &(this->*kFields[g * 3 + 1]),
                   &(this->*kFields[g * 3 + 2])) != 3) {
            return false;
        }
    }
    return true;
}

bool WorkFrame::writeFile(const std::string& path) const {
    File f(fopen(path.c_str(), "w"));
    if (!f) {
        return false;
    }
    writeGroups(*this, [&](const char* name, double value, bool blank) {
        // Six decimals are written, so 1/3 is read back as 0.333333.
        fprintf(f.get(), "%s=%lf%s", name, value, blank ? " " : "");
    });
    // release keeps the closer from closing the file twice; the result of fclose also tells of
    // buffered text that could not be written.
    return fclose(f.release()) == 0;
}

void WorkFrame::dump(DumpText& out) const {
    writeGroups(*this, [&](const char* name, double value, bool blank) {
        out << name << '=';
        out.g(value) << (blank ? " " : "");
    });
}
