// The planners' speed limits per path point, and the look-ahead that makes them reachable.
//
// Algorithm: a point's limit comes from the path's curvature (a radius law between the minimum and
// maximum diameters), the axes' speeds, the share of each axis's acceleration a bend may take, and
// their resonance bands. The look-ahead then runs backward (braking) and forward (acceleration)
// over the segments: along each segment the dominant axis's speed is integrated over its steps in
// chunks of one microstep group, with the acceleration weighted by the axis's speed/torque table,
// and a point keeps the smaller of its limit and the reachable speed. A smoothing pass pulls each point
// toward the line between its neighbours.
//
// Invariants: speeds only fall (apart from the forward pass's floor at minSpeed and the smoothing);
// a zero-length segment gives no limit; counts below the thresholds leave the speeds alone.
//
// Units: mm, mm/s, mm/s^2; rotary axes rad, rad/s; the spindle forecast in milliseconds.
#include "control/bend_speed.h"
#include "drivers/driver.h"
#include "geometry/point_math.h"
#include "geometry/tolerance.h"

#include <algorithm>
#include <cmath>

using point_math::distance;

namespace {

// The conservative factors keep a margin for cutting moves; rapid moves use more of the axes.
constexpr double kConservativeAcc = 0.86;
constexpr double kConservativeBrake = 0.85;
constexpr double kRapidAcc = 0.96;
constexpr double kRapidBrake = 0.95;
// Share of an axis's acceleration a bend of the path may take.
constexpr double kBendShare = 0.5;

// Spindle current forecast: the rate's clamp, and the bus buffer's latency per buffer mode (255 bus
// ticks of 0.8192 ms).
constexpr double kCurrentRateLimit = 0.02;
constexpr double kBufferLatencyMs = 208.896;

double length(const SplineCubic& x, const SplineCubic& y, const SplineCubic& z, double SplineCubic::*order) {
    return std::sqrt(x.*order * x.*order + y.*order * y.*order + z.*order * z.*order);
}

// The speed the radius law gives for curvature m (1 / radius).
double radiusSpeed(const QorControl& c, double m, double v) {
    if (m > 1 / c.minDiameter) {
        return c.minDiameterSpeed;
    }
    if (m < 1 / c.maxDiameter) {
        return v;
    }
    const double r = 1 / m;
    if (c.curvatureMode == 2) {
        const double k = (v - c.minDiameterSpeed) / (std::sqrt(c.maxDiameter) - std::sqrt(c.minDiameter));
        return (std::sqrt(r) - std::sqrt(c.minDiameter)) * k + c.minDiameterSpeed;
    }
    const double k = (v - c.minDiameterSpeed) / (c.maxDiameter - c.minDiameter);
    return (r - c.minDiameter) * k + c.minDiameterSpeed;
}

// The speed at which no axis spends more than kBendShare of its acceleration (under the look-ahead's
// cap) on the bend at point i: its centripetal share v^2 x 2|c2| at the start of segment i and at the
// end of segment i - 1 (the two may differ where Hermite segments meet). The rest is left for
// speeding up and braking.
double bendSpeed(const QorControlAxis* const xyz[3], int axisCount, double cap, const point3d* points,
                 const SplineCubic* const c[3], int i) {
    const double before = distance(points[i], points[i - 1]);
    double speed = HUGE_VAL;
    for (int a = 0; a < axisCount; ++a) {
        const SplineCubic& in = c[a][i - 1];
        const double bend = std::max(std::fabs(2 * c[a][i].c2), std::fabs(2 * in.c2 + 6 * in.c3 * before));
        const double limit =
            kBendShare *
            QorControl::underCap(std::min(xyz[a]->maxAcceleration, xyz[a]->maxDeceleration), cap);
        if (bend * speed * speed > limit) {
            speed = std::sqrt(limit / bend);
        }
    }
    return speed;
}

// Moves s below the resonance band of an axis it lies in; true when it did.
bool leaveResonance(const QorControlAxis& axis, double d, double f, double& s) {
    if (axis.resonanceLow > f && d > 1e-6 && d * s >= axis.resonanceLow && d * s <= axis.resonanceHigh) {
        s = axis.resonanceLow / d - f;
        return true;
    }
    return false;
}

// The components of a segment and its dominant axis.
struct Segment {
    double d[3];
    double len;
    double dc;
    int dominant;
};

Segment segmentBetween(const point3d& p, const point3d& q, const double* cvals, int i) {
    Segment s{{std::fabs(q.x - p.x), std::fabs(q.y - p.y), std::fabs(q.z - p.z)}, 0, 0, 0};
    s.len = std::sqrt(s.d[0] * s.d[0] + s.d[1] * s.d[1] + s.d[2] * s.d[2]);
    s.dc = cvals ? std::fabs(cvals[i + 1] - cvals[i]) : 0;
    if (s.d[0] >= s.d[1] && s.d[0] >= s.d[2]) {
        s.dominant = 0;
    } else if (s.d[1] >= s.d[0] && s.d[1] >= s.d[2]) {
        s.dominant = 1;
    } else {
        s.dominant = 2;
    }
    return s;
}

}  // namespace

double pathBendSpeed(const QorControl& c, const point3d* points, const SplineCubic* const cubics[3], int i,
                     double cap) {
    const QorControlAxis* xyz[3] = {c.axes[kAxisX], c.axes[kAxisY], c.axes[kAxisZ]};
    return bendSpeed(xyz, xyz[2]->enabled ? 3 : 2, cap, points, cubics, i);
}

double QorControlAxis::torqueFactor(double u) const {
    int k = 1;
    while (k < kTorqueRows - 1 && u > speedTorqueTable[k].speed) {
        ++k;
    }
    const SpeedTorqueRow& low = speedTorqueTable[k - 1];
    const SpeedTorqueRow& high = speedTorqueTable[k];
    const double width = high.speed - low.speed;
    // Rows of equal speed have no slope between them: the upper row's factor holds.
    const double y =
        width > 0 ? low.factor + (high.factor - low.factor) * (u - low.speed) / width : high.factor;
    const double speed1 = speedTorqueTable[1].speed;
    return u > speed1 ? y * speed1 / u : y;
}

double* QorControl::curvatureSpeeds(int n, const point3d* points, const SplineCubic* cx,
                                    const SplineCubic* cy, const SplineCubic* cz, double v, bool work) {
    if (int(curvatureSpeedBuffer.size()) < n) {
        curvatureSpeedBuffer.assign(size_t(n), 0.0);
    }
    double* speeds = curvatureSpeedBuffer.data();
    if (n <= 0) {
        return speeds;
    }
    const QorControlAxis* xyz[3] = {axes[kAxisX], axes[kAxisY], axes[kAxisZ]};
    const SplineCubic* const cubics[3] = {cx, cy, cz};
    const double f = xyz[0]->turnDistance / 60;
    const double stop = work ? stopSpeed : rapidsStopSpeed;
    const double cap = accelerationCap(work);
    speeds[0] = std::min(v, work ? startSpeed : rapidsStartSpeed);
    for (int i = 1; i < n - 1; ++i) {
        double s = radiusSpeed(*this, 2 * length(cx[i], cy[i], cz[i], &SplineCubic::c2), v);
        s = std::min(std::max(s, minDiameterSpeed), v);
        const double d[3] = {std::fabs(cx[i].c1), std::fabs(cy[i].c1), std::fabs(cz[i].c1)};
        const int axisCount = xyz[2]->enabled ? 3 : 2;
        for (int a = 0; a < axisCount; ++a) {
            if (d[a] * s > xyz[a]->maxSpeed) {
                s = xyz[a]->maxSpeed / d[a];
            }
        }
        const double bend = pathBendSpeed(*this, points, cubics, i, cap);
        s = std::min(s, bend);
        // X alone moving s does not ask for another round: its band is left below.
        bool again = true;
        while (again) {
            leaveResonance(*xyz[0], d[0], f, s);
            again = false;
            for (int a = 1; a < axisCount; ++a) {
                again = leaveResonance(*xyz[a], d[a], f, s) || again;
            }
        }
        // The floor at the stop speed never lifts a bend beyond what the axes can turn: a pointed
        // hairpin's tip, where the spline all but stops and turns back, would jerk the axes round.
        speeds[i] = std::min(std::max(s, std::min(v, stop)), bend);
    }
    speeds[n - 1] = stop;
    return speeds;
}

void QorControl::limitSpeedsForCAxis(int n, const point3d*, const SplineCubic* cx, const SplineCubic* cy,
                                     const SplineCubic* cz, double* speeds) {
    const auto* c = dynamic_cast<const QorControlOrientationAxis*>(axes[kAxisC]);
    if (!c || c->range == 0 || n < 1) {
        return;
    }
    double h = heading({cx[0].c1, cy[0].c1, cz[0].c1}, pathBuffers.lastHeading);
    for (int i = 1; i < n - 1; ++i) {
        const double q = std::round(h / c->stepDistance) * c->stepDistance;
        h = heading({cx[i].c1, cy[i].c1, cz[i].c1}, pathBuffers.lastHeading);
        const bool slow =
            c->range > 0 ? q * h < 0 && std::fabs(h - q) < minEdgeAngle : std::fabs(h - q) > minEdgeAngle;
        if (slow) {
            speeds[i - 1] = startSpeed;
            speeds[i] = startSpeed;
        }
    }
}

double QorControl::accelerationCap(bool conservative) const {
    double cap = pathAccLimit > 0 ? pathAccLimit : HUGE_VAL;
    if (conservative && currentTool > 0) {
        cap = std::min(cap, tools[currentTool].accLimit);
    }
    return cap;
}

// The speed reachable at the end of segment from v: the dominant axis's speed integrated over its
// steps, a chunk of microsteps per table lookup.
double QorControl::reachableSpeed(const point3d& p, const point3d& q, const double* cvals, int i, double v,
                                  bool braking, bool conservative) const {
    const Segment s = segmentBetween(p, q, cvals, i);
    if (s.len <= kShortestLength) {
        return v;
    }
    const double factor = braking ? (conservative ? kConservativeBrake : kRapidBrake)
                                  : (conservative ? kConservativeAcc : kRapidAcc);
    auto limit = [braking](const QorControlAxis& axis) {
        return braking ? axis.maxDeceleration : axis.maxAcceleration;
    };
    const QorControlAxis& dominant = *axes[s.dominant];
    const double d = s.d[s.dominant];
    double acc = limit(dominant) * factor;
    for (int a = 0; a < 4; ++a) {
        const bool cAxis = a == 3;
        const QorControlAxis* other = cAxis ? axes[kAxisC] : axes[a];
        const double e = cAxis ? s.dc : s.d[a];
        const bool counts = cAxis ? cvals != nullptr : a != s.dominant && (a != 2 || other->enabled);
        if (counts && e * acc > d * limit(*other)) {
            acc = d * limit(*other) / e;
        }
    }
    acc = std::min(acc, accelerationCap(conservative));
    const int64_t steps = std::llround(d / dominant.stepDistance);
    const double cosine = d / s.len;
    const int64_t chunk = dominant.microsteps;
    double u = v * cosine;
    int64_t j = 1;
    while (j < steps) {
        u += dominant.torqueFactor(u) * acc * double(chunk);
        j += chunk;
    }
    if (j > steps) {
        u += dominant.torqueFactor(u) * acc * double(chunk + steps - j);
    }
    return u / cosine;
}

void QorControl::applySpeedProfile(int n, const point3d* points, const double* cvals, double* speeds,
                                   bool conservative) {
    if (n < 2) {
        return;
    }
    const QorControlAxis* c = axes[kAxisC];
    const double* angles = c && c->enabled ? cvals : nullptr;
    double v = speeds[n - 1];
    for (int i = n - 2; i >= 1; --i) {
        speeds[i] =
            std::min(speeds[i], reachableSpeed(points[i], points[i + 1], angles, i, v, true, conservative));
        v = speeds[i];
    }
    v = speeds[0];
    for (int i = 0; i < n - 1; ++i) {
        const double reachable = reachableSpeed(points[i], points[i + 1], angles, i, v, false, conservative);
        speeds[i + 1] = std::max(std::min(speeds[i + 1], reachable), minSpeed);
        v = speeds[i + 1];
    }
}

void QorControl::smoothSpeeds(int n, const point3d* points, double* speeds) {
    for (int i = n - 2; i >= 1; --i) {
        const double m = distance(points[i + 1], points[i - 1]);
        if (m <= kShortestLength) {
            continue;
        }
        const double r = distance(points[i], points[i - 1]);
        const double o = speeds[i - 1] + (speeds[i + 1] - speeds[i - 1]) * r / m;
        const double t = speeds[i];
        speeds[i] = t > o && t > minDiameterSpeed ? (2 * o + t) / 3 : (2 * t + o) / 3;
    }
}

void QorControl::limitCornerSpeeds(int n, PathPoint* points) {
    if (n < 3 || cosMinEdgeAngle >= 1) {
        return;
    }
    constexpr double kLongest = 20;
    for (int i = 0; i + 2 < n; ++i) {
        const point3d a{points[i].x, points[i].y, points[i].z};
        const point3d b{points[i + 1].x, points[i + 1].y, points[i + 1].z};
        const point3d e{points[i + 2].x, points[i + 2].y, points[i + 2].z};
        const double u = distance(b, a);
        const double w = distance(e, b);
        double x = 1;
        if (u >= kShortestLength && u <= kLongest && w >= kShortestLength && w <= kLongest) {
            x = ((b.x - a.x) * (e.x - b.x) + (b.y - a.y) * (e.y - b.y) + (b.z - a.z) * (e.z - b.z)) / (u * w);
            x = std::clamp(x, -1.0, 1.0);
        }
        if (x < cosMinEdgeAngle || x >= 0.9995) {
            continue;
        }
        const double radius = 1.1 * (u + w) / std::acos(x);
        double s;
        if (radius >= maxDiameter) {
            s = maxDiameterSpeed;
        } else if (radius <= minDiameter) {
            s = minDiameterSpeed;
        } else {
            s = (std::sqrt(radius) - std::sqrt(minDiameter)) * (maxDiameterSpeed - minDiameterSpeed) /
                    (std::sqrt(maxDiameter) - std::sqrt(minDiameter)) +
                minDiameterSpeed;
        }
        points[i + 1].f = std::min(points[i + 1].f, s);
    }
}

double QorControl::forecastSpindleCurrent() {
    IntensityChannel& channel = intensityChannels[intensityChannel];
    channel.currentRate = std::clamp(channel.currentRate, -kCurrentRateLimit, kCurrentRateLimit);
    const double bufferMode = driver ? driver->getBufferMode() : 0;
    const double latency = double(int64_t(workingAccTime) / 3) + bufferMode * kBufferLatencyMs;
    return channel.current + channel.currentRate * latency;
}
