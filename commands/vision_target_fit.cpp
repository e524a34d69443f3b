/*
 * Computes the matrix that moves a drawn job onto the targets the camera found. The fits for two
 * and three targets add the offsets to the nominal centres, compare drawn and measured geometry,
 * and return either a refusal or a chain of matrices: reference point to the origin, turn (and
 * scale) there, then on to the measured position. The fit for one target is a plain shift without
 * a check. The fit for three reorders its caller's arrays first, so that width and height are
 * taken from a known corner.
 */
#include "commands/vision_target_fit.h"

#include "dxfblocks/insert_matrices.h"
#include "geometry/angles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Two targets closer than this (mm), drawn or found, give no usable direction.
constexpr double kTwoTargetsMinDistance = 10;
// Two targets found this much farther apart or closer than drawn (mm) are the wrong targets.
constexpr double kTwoTargetsDistanceTolerance = 5;
// Three targets whose triangle is this thin (mm) are in a line.
constexpr double kThreeTargetsMinSide = 1e-6;
// The found triangle may differ from the drawn one by this much in width or height (mm).
constexpr double kThreeTargetsMaxDifference = 100;

point3d vision2dDifference(const point3d& from, const point3d& to) {
    return {to.x - from.x, to.y - from.y, 0};
}

double vision2dLength(const point3d& v) {
    return std::hypot(v.x, v.y);
}

point3d visionMeasured(const point3d& nominal, const point3d& offset) {
    return {nominal.x + offset.x, nominal.y + offset.y, nominal.z};
}

// The distance from p to the line through a and b, in X and Y; 0 when a and b coincide. The line,
// not the segment: three targets in a line have no height, whichever way they lie.
double visionLineDistance(const point3d& p, const point3d& a, const point3d& b) {
    const point3d ab = vision2dDifference(a, b), ap = vision2dDifference(a, p);
    const double length = vision2dLength(ab);
    return length < kThreeTargetsMinSide ? 0 : std::fabs(ab.x * ap.y - ab.y * ap.x) / length;
}

// Multiplies from left to right; with row vectors the first factor listed is the first to act on a
// point.
Matrix4 visionProduct(std::initializer_list<Matrix4> factors) {
    Matrix4 result = Matrix4::identity();
    for (const Matrix4& factor : factors) {
        Matrix4 next;
        result.multiply(next, factor);
        result = next;
    }
    return result;
}

// The fits reckon in radians, while dxfTurnAboutZ is given degrees.
Matrix4 visionTurn(double radians) {
    return dxfTurnAboutZ(radians * kDegreesPerRadian);
}

// Only the pointer is kept, so text must outlive the fit; the callers here pass literals.
VisionFit visionRefusal(const char* text, bool translate = true) {
    VisionFit fit;
    fit.refusal = text;
    fit.translateRefusal = translate;
    return fit;
}

std::string visionFormat(const char* format, std::initializer_list<double> values) {
    // Room for five values at most, as the copy below does not check the length of the list.
    // Places left over stay 0 and are ignored by a format that uses fewer.
    double v[5] = {};
    std::copy(values.begin(), values.end(), v);
    char line[200];
    std::snprintf(line, sizeof line, format, v[0], v[1], v[2], v[3], v[4]);
    return line;
}

}  // namespace

void swapPoints(point3d& a, point3d& b) {
    std::swap(a, b);
}

void orderThreeTargets(point3d nominal[3], point3d offset[3]) {
    const auto exchange = [&](int a, int b) {
        swapPoints(nominal[a], nominal[b]);
        swapPoints(offset[a], offset[b]);
    };
    const double d01 = vision2dLength(vision2dDifference(nominal[0], nominal[1]));
    const double d02 = vision2dLength(vision2dDifference(nominal[0], nominal[2]));
    const double d12 = vision2dLength(vision2dDifference(nominal[1], nominal[2]));
    // Example: centres (0,0), (100,0), (100,50) give d01 = 100, d02 = 111.8 and d12 = 50. The
    // longest side is d02, so targets 0 and 1 change places; d12 is not longer than d01, so the
    // order stays (100,0), (0,0), (100,50).
    if (d02 > d01 && d02 > d12) {
        exchange(0, 1);
        if (d12 > d01) {
            exchange(1, 2);
        }
    } else if (d01 > d02 && d01 > d12) {
        exchange(0, 2);
        if (d02 > d12) {
            exchange(1, 2);
        }
    } else if (d02 > d01) {
        exchange(1, 2);
    }
}

VisionFit fitOneTarget(const point3d& offset) {
    VisionFit fit;
    fit.fitted = true;
    fit.matrix = dxfTranslation(offset.x, offset.y, 0);
    return fit;
}

VisionFit fitTwoTargets(const point3d nominal[2], const point3d offset[2], bool recentring) {
    const point3d m0 = visionMeasured(nominal[0], offset[0]), m1 = visionMeasured(nominal[1], offset[1]);
    const point3d dn = vision2dDifference(nominal[0], nominal[1]), dm = vision2dDifference(m0, m1);
    const double lengthN = vision2dLength(dn), lengthM = vision2dLength(dm);
    if (lengthN < kTwoTargetsMinDistance || lengthM < kTwoTargetsMinDistance) {
        return visionRefusal("Target locations too close !");
    }
    if (!recentring && std::fabs(lengthM - lengthN) > kTwoTargetsDistanceTolerance) {
        return visionRefusal("Wrong distance between targets !");
    }
    // Rounding can push the cosine just beyond 1, where acos yields no number, hence the clamp.
    double theta = std::acos(std::clamp((dn.x * dm.x + dn.y * dm.y) / (lengthN * lengthM), -1.0, 1.0));
    // The arc cosine has no direction, so the cross product supplies it: a counter-clockwise turn
    // makes theta negative, and the matrix turns by -theta. Targets drawn at (0,0), (100,0) and
    // found at (1,0), (101,2) give theta = -1.146 degrees, with the midpoint going from (50,0) to
    // (51,1).
    if (dn.x * dm.y - dn.y * dm.x > 0) {
        theta = -theta;
    }
    const point3d nc{(nominal[0].x + nominal[1].x) / 2, (nominal[0].y + nominal[1].y) / 2, 0};
    const point3d mc{(m0.x + m1.x) / 2, (m0.y + m1.y) / 2, 0};
    VisionFit fit;
    fit.fitted = true;
    // Midpoint goes to midpoint without scaling, so a difference in distance is shared equally by
    // the two targets.
    fit.matrix =
        visionProduct({dxfTranslation(-nc.x, -nc.y, 0), visionTurn(-theta), dxfTranslation(mc.x, mc.y, 0)});
    fit.logLine = visionFormat("Offset = %lf,%lf Rotation = %lg\n",
                               {mc.x - nc.x, mc.y - nc.y, theta * kDegreesPerRadian});
    return fit;
}

VisionFit fitThreeTargets(point3d nominal[3], point3d offset[3]) {
    orderThreeTargets(nominal, offset);
    point3d measured[3];
    for (int k = 0; k < 3; ++k) {
        measured[k] = visionMeasured(nominal[k], offset[k]);
    }
    const double widthN = vision2dLength(vision2dDifference(nominal[0], nominal[1]));
    const double heightN = visionLineDistance(nominal[2], nominal[0], nominal[1]);
    // Both lengths are divisors below. Coinciding targets have no width, and targets in a line
    // have no height.
    if (widthN < kThreeTargetsMinSide || heightN < kThreeTargetsMinSide) {
        return visionRefusal("Targets too close: please check targets file", false);
    }
    const double widthM = vision2dLength(vision2dDifference(measured[0], measured[1]));
    const double heightM = visionLineDistance(measured[2], measured[0], measured[1]);
    if (std::fabs(widthN - widthM) > kThreeTargetsMaxDifference ||
        std::fabs(heightN - heightM) > kThreeTargetsMaxDifference) {
        return visionRefusal("Excessive distance between targets !");
    }
    const point3d dn = vision2dDifference(nominal[0], nominal[1]),
                  dm = vision2dDifference(measured[0], measured[1]);
    const double angleN = std::atan2(dn.y, dn.x), angleM = std::atan2(dm.y, dm.x);
    const double scaleX = widthM / widthN, scaleY = heightM / heightN;
    VisionFit fit;
    fit.fitted = true;
    // The turn by -angleN lays side 0-1 along X, so scaleX acts along that side and scaleY across
    // it; the turn by angleM then gives it the measured direction. A side of 200 mm found as 202
    // mm makes scaleX 1.01, logged as 101.00%.
    fit.matrix = visionProduct({dxfTranslation(-nominal[0].x, -nominal[0].y, 0), visionTurn(-angleN),
                                dxfScaling(scaleX, scaleY, 1), visionTurn(angleM),
                                dxfTranslation(measured[0].x, measured[0].y, 0)});
    fit.logLine = visionFormat(
        "scale = %.2lf%%,%.2lf%% rot = %.2lf offset = %.3lf,%.3lf\n",
        {scaleX * 100, scaleY * 100, (angleN - angleM) * kDegreesPerRadian, offset[0].x, offset[0].y});
    return fit;
}
