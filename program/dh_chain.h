// A tool head with rotary axes as a Denavit-Hartenberg chain: one row per joint, from the machine
// base (row 0) to the tool tip, read from a kinematics file (extension "dh"), and its kinematics.
//
// File format, one line each (at most 1022 characters):
//   "#TC=[" f0; f1; ... f20; ]   21 tilt-compensation factors, each followed by a semicolon
//   # ...  or an empty line       a comment (leading blanks allowed)
//   a alfa d theta scale offset   a joint row of six blank-separated fields
// A field is a number, a joint letter of "XYZCAHBRP" (either case) or "*" and the letter's position
// in that text, which makes the cell variable: the row is driven by that joint. A "$" before a
// field marks the cell as a calibration variable (at most 40 are kept).
//
// Lengths are millimetres, the angles of the file and of every joint input are degrees.
#pragma once

#include "geometry/matrix4.h"
#include "geometry/path_point.h"
#include "persistence/point3d.h"

#include <istream>
#include <memory>
#include <string>
#include <vector>

// A joint's position in "XYZCAHBRP", the value a row's `joint` holds.
enum DhJoint { kJointX, kJointY, kJointZ, kJointC, kJointA, kJointH, kJointB, kJointR, kJointP, kJointCount };
constexpr int kFixedRow = -1;

// The six cells of a row, in file order.
enum DhColumn { kColumnA, kColumnAlfa, kColumnD, kColumnTheta, kColumnScale, kColumnOffset, kColumnCount };

struct DhRow {
    double cell[kColumnCount] = {0, 0, 0, 0, 1, 0};
    int joint = kFixedRow;
};

struct DhCalibrationVar {
    int row;
    int column;
};

// Angles of the tool, in degrees: the azimuth and elevation of the tool axis (the direction from
// the tool point toward the tip's (0, 0, -1)), and the azimuth of the tool's own x axis.
struct ToolOrientation {
    double azimuth = 0;
    double elevation = 0;
    double roll = 0;
};

// The rotary axes the inverse solvers turn, as indices into their angle arrays {C, B, A}.
enum RotaryAxis { kRotaryC, kRotaryB, kRotaryA, kRotaryCount };

struct RotaryLimits {
    double min[kRotaryCount] = {-1e9, -1e9, -1e9};
    double max[kRotaryCount] = {1e9, 1e9, 1e9};
};

class DhChain {
  public:
    static constexpr int kMaxCalibrationVars = 40;
    static constexpr int kTiltFactorCount = 21;
    // What a variable cell holds: the largest single-precision value.
    static constexpr double kVariableMarker = 3.4028234663852886e38;

    DhChain() = default;
    DhChain(const DhChain& other) = default;
    DhChain& operator=(const DhChain& other) = default;
    void assign(const DhChain& other) { *this = other; }

    // The chain of the file, or none when it is missing, unreadable or not a valid chain.
    static std::unique_ptr<DhChain> load(const std::string& path);
    // Reads a whole file into this chain; `name` is the file named in the error lines.
    bool parse(std::istream& in, const std::string& name);
    bool writeFile(const std::string& path) const;

    // The tilt-compensation offset for the angles in degrees; zero without factors.
    point3d tiltCompensation(double a, double b, double c) const;
    // The chain matrix L(n-1) x ... x L(0) x T(tilt) for the joint inputs (angles in degrees, h the
    // tool length). The chain itself is not written, so threads may share it.
    Matrix4& forwardMatrix(const point3d& xyz, double c, double b, double a, double h, Matrix4& result) const;
    // Where the tool tip lies relative to the point the linear axes set: the image of the origin.
    point3d toolPoint(const point3d& xyz, double c, double b, double a, double h) const;
    point3d offsetByToolPoint(const point3d& p, double c, double b, double a, double h) const;
    bool hasJoint(int joint) const;

    // Program path to machine path: each point less its tool point, with points inserted where the
    // rotary axes turn or the head's motion departs from the tool tip's. The points' angles are in
    // the caller's unit and scaled by angleScale into degrees for the kinematics.
    std::vector<PathPoint> toMachinePath(const PathPoint* points, int n, double h, double angleScale) const;
    // Points with fixed angles through toMachinePath; here, as in program data, angles are radians.
    std::vector<PathPoint> toMachinePathFromPoints(const point3d* points, int n, double a, double b, double c,
                                                   double h) const;
    // C (radians) follows the heading of each segment, turning the short way at each corner.
    std::vector<PathPoint> toMachinePathWithHeading(const point3d* points, int n, double a, double b,
                                                    double h) const;

    ToolOrientation toolOrientation(const point3d& xyz, double c, double b, double a, double h) const;
    // Central differences of (azimuth, elevation) over two rotary axes, and of (azimuth, elevation,
    // roll) over all three, with the step 0.001 x factor degrees. angles = {C, B, A}.
    void orientationJacobian2(const point3d& xyz, const double angles[kRotaryCount], RotaryAxis first,
                              RotaryAxis second, double h, double factor, double jacobian[2][2]) const;
    void orientationJacobian3(const point3d& xyz, const double angles[kRotaryCount], double h, double factor,
                              double jacobian[3][3]) const;
    // Turn two (or all three) rotary axes from their values in `angles` until the tool has the wanted
    // azimuth and elevation (and roll). false, with a line on stderr, when it does not converge.
    bool inverseKinematics2(const point3d& xyz, double h, RotaryAxis first, RotaryAxis second,
                            const ToolOrientation& wanted, const RotaryLimits& limits,
                            double angles[kRotaryCount]) const;
    bool inverseKinematics3(const point3d& xyz, double h, const ToolOrientation& wanted,
                            const RotaryLimits& limits, double angles[kRotaryCount]) const;

    std::vector<DhRow> rows;
    std::vector<DhCalibrationVar> calibration_vars;
    double tilt_factors[kTiltFactorCount] = {};
    bool has_tilt_factors = false;
    double r_value = 0;  // the inputs of joints R and P
    double p_value = 0;
};
