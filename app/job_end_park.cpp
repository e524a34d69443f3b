#include "app/job_end_park.h"

#include "config/qorcontrol_prefs.h"
#include "control/path_point.h"
#include "geometry/angles.h"

#include <algorithm>

namespace {

// A negative offset parks before the job, a positive one after it, 0 stays where the head is. An
// inverted pair of limits gives the minimum rather than undefined clamping.
double parkCoordinate(double offset, double current, double boxMinimum, double boxMaximum,
                      double limitMinimum, double limitMaximum) {
    double value = current;
    if (offset < 0) {
        value = boxMinimum + offset;
    } else if (offset > 0) {
        value = boxMaximum + offset;
    }
    return std::max(limitMinimum, std::min(value, limitMaximum));
}

// The point with its rotary axes at angles given in degrees.
PathPoint withAnglesInDegrees(PathPoint point, double a, double b, double c) {
    point.a = radians(a);
    point.b = radians(b);
    point.c = radians(c);
    return point;
}

PathPoint restingAt(const point3d& p) {
    PathPoint point = restingPathPoint();
    point.x = p.x;
    point.y = p.y;
    point.z = p.z;
    return point;
}

}  // namespace

PathPoint dynamicParkPoint(const QorControlPrefs& prefs, const PathPoint& current, const JobBox& box) {
    PathPoint park = current;
    park.x = parkCoordinate(prefs.park_pos.x, current.x, box.minimum.x, box.maximum.x, prefs.limit_min.x,
                            prefs.limit_max.x);
    park.y = parkCoordinate(prefs.park_pos.y, current.y, box.minimum.y, box.maximum.y, prefs.limit_min.y,
                            prefs.limit_max.y);
    park.z = prefs.home_pos.z;
    return withAnglesInDegrees(park, prefs.a_home_angle, prefs.b_home_angle, prefs.park_c_pos);
}

PathPoint fixedParkPoint(const QorControlPrefs& prefs) {
    return withAnglesInDegrees(restingAt(prefs.park_pos), prefs.a_home_angle, prefs.b_home_angle,
                               prefs.park_c_pos);
}

PathPoint homePoint(const QorControlPrefs& prefs) {
    return withAnglesInDegrees(restingAt(prefs.home_pos), prefs.a_home_angle, prefs.b_home_angle,
                               prefs.c_home_angle);
}
