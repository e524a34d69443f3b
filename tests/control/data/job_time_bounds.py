#!/usr/bin/env python3
"""Writes job_time_bounds.csv: the shortest time each motion fixture of the planner invariants can take.

Rows: "<fixture>,<tick rate>,<seconds>". Each path is cut into pieces of at most 0.01 mm with a speed
cap per piece (the feed, the axes' speeds along the tangent, the curvature speed on the path's known
radius, stops where the path has a corner sharper than the edge angle); a forward and a backward pass
with exact constant-acceleration kinematics (v^2 = u^2 + 2 a s, the path acceleration being the
tightest axis limit along the tangent times the look-ahead factor) give each piece's speeds, and the
time of a piece is 2 s / (u + v). A straight move is bounded by its own plan instead: its few points'
speeds after its look-ahead (which gains slowly below the torque table's first row) and its smoothing,
exact constant acceleration between them. The six-axis circle is walked tick by tick through the output
filter, whose curve blend holds its pace. The machine's values
are those of the fixtures' controller (default preferences, flat torque tables).
Run once; the test reads the checked-in result and needs no numpy.
"""
import math
import os

import numpy as np

AXIS_SPEED = np.array([1250.0, 1250.0, 1250.0])  # X, Y, Z, mm/s
AXIS_ACC = np.array([5000.0, 5000.0, 5000.0])  # mm/s^2
AXIS_DEC = np.array([6000.0, 6000.0, 6000.0])
START_SPEED, STOP_SPEED = 3.33, 4.0  # work and rapid alike
MIN_DIAMETER, MAX_DIAMETER = 4.0, 160.0
MIN_DIAMETER_SPEED = 25.0
EDGE_ANGLE = math.radians(22.5)
WORKING_WINDOW = 0.1  # s
CURVE_BLEND_MAX_RADIUS = 10.0  # mm
ORIGIN = np.array([200.0, 200.0, 0.0])
RATES = ("1220.7", "500")
PIECE = 0.01  # mm
# The straight move's own plan: its points about SMOOTH_CHECK_DIST apart, the minimum speed of the
# look-ahead's forward pass, and the axes' steps (X, Y and Z alike) and speed of their torque table's
# first row, below which a chunk of microsteps gains as much speed as it does at that row's speed.
SMOOTH_CHECK_DIST = 2.5  # mm
MIN_SPEED = 0.666  # mm/s
STEP = 12.5 / 1024  # mm
MICROSTEPS = 4
ROW1_SPEED = 62.5  # mm/s


def curvature_speed(radius, v):
    """The square-root law between the two diameters, capped by the feed."""
    if radius < MIN_DIAMETER:
        return MIN_DIAMETER_SPEED
    if radius > MAX_DIAMETER:
        return v
    k = (v - MIN_DIAMETER_SPEED) / (math.sqrt(MAX_DIAMETER) - math.sqrt(MIN_DIAMETER))
    return min(v, max(MIN_DIAMETER_SPEED, (math.sqrt(radius) - math.sqrt(MIN_DIAMETER)) * k + MIN_DIAMETER_SPEED))


def piece_limits(tangents, factors):
    """Per piece: the speed cap from the axes and the path acceleration and braking limits."""
    t = np.abs(tangents) + 1e-300
    speed = np.min(AXIS_SPEED / t, axis=1)
    acc = np.min(AXIS_ACC * factors[0] / t, axis=1)
    dec = np.min(AXIS_DEC * factors[1] / t, axis=1)
    return speed, acc, dec


def profile_time(lengths, caps, acc, dec, v_start, v_end):
    """Forward and backward passes over the pieces' end speeds; the summed piece times."""
    n = len(lengths)
    node_caps = np.empty(n + 1)
    node_caps[1:-1] = np.minimum(caps[:-1], caps[1:])
    node_caps[0] = min(v_start, caps[0])
    node_caps[-1] = min(v_end, caps[-1])
    v = np.empty(n + 1)
    v[0] = node_caps[0]
    for i in range(n):
        v[i + 1] = min(node_caps[i + 1], math.sqrt(v[i] ** 2 + 2 * acc[i] * lengths[i]))
    for i in range(n - 1, -1, -1):
        v[i] = min(v[i], math.sqrt(v[i + 1] ** 2 + 2 * dec[i] * lengths[i]))
    return float(np.sum(2 * lengths / (v[:-1] + v[1:])))


def resample(points, radius_of=None):
    """Pieces of at most PIECE along a polyline: lengths, tangents and (optionally) radii."""
    lengths, tangents, radii = [], [], []
    for a, b in zip(points[:-1], points[1:]):
        d = b - a
        length = float(np.linalg.norm(d))
        if length < 1e-9:
            continue
        count = max(1, math.ceil(length / PIECE))
        for j in range(count):
            lengths.append(length / count)
            tangents.append(d / length)
            radii.append(radius_of(a + d * (j + 0.5) / count) if radius_of else math.inf)
    return np.array(lengths), np.array(tangents), np.array(radii)


def move_time(points, feed, factors, v_start, v_end, radius_of=None):
    lengths, tangents, radii = resample(points, radius_of)
    speed, acc, dec = piece_limits(tangents, factors)
    caps = np.minimum(speed, [curvature_speed(r, feed) for r in radii])
    return profile_time(lengths, caps, acc, dec, v_start, v_end)


def reachable(d, v, limits, factor):
    """The speed at the end of one segment of the straight move from v: the dominant axis's speed grows
    chunk by chunk of microsteps by its torque-weighted acceleration, which below the torque table's
    first row is that row's gain; the other axes may lower the acceleration with their own limits."""
    d = np.abs(d)
    dominant = int(np.argmax(d))
    acc = limits[dominant] * factor
    for a in range(3):
        if a != dominant and d[a] * acc > d[dominant] * limits[a]:
            acc = d[dominant] * limits[a] / d[a]
    steps = round(d[dominant] / STEP)
    cosine = d[dominant] / np.linalg.norm(d)

    def gain(u):
        return STEP / ROW1_SPEED * (1 if u <= ROW1_SPEED else ROW1_SPEED / u)

    u, j = v * cosine, 1
    while j < steps:
        u += gain(u) * acc * MICROSTEPS
        j += MICROSTEPS
    if j > steps:
        u += gain(u) * acc * (MICROSTEPS + steps - j)
    return u / cosine


def smooth(points, speeds, times):
    """Each inner speed pulled toward the line between its neighbours, from the end."""
    for _ in range(times):
        for i in range(len(speeds) - 2, 0, -1):
            m = np.linalg.norm(points[i + 1] - points[i - 1])
            r = np.linalg.norm(points[i] - points[i - 1])
            o = speeds[i - 1] + (speeds[i + 1] - speeds[i - 1]) * r / m
            t = speeds[i]
            speeds[i] = (2 * o + t) / 3 if t > o and t > MIN_DIAMETER_SPEED else (2 * t + o) / 3


def line(target, feed):
    """A straight positioning move from the origin, as its own plan asks: points about
    SMOOTH_CHECK_DIST apart (at least five) at the feed within the axes' speeds, the rapid start and
    stop speeds at its ends, the look-ahead's braking then accelerating pass (conservative below 5 mm)
    and its smoothing (twice for six points or fewer); between two points exact constant acceleration."""
    d = np.array(target, dtype=float)
    length = float(np.linalg.norm(d))
    feed = min(feed, float(np.min(AXIS_SPEED / (np.abs(d) / length + 1e-300))))
    count = max(5, int(length / SMOOTH_CHECK_DIST))
    points = [ORIGIN + d * i / (count - 1) for i in range(count)]
    speeds = [START_SPEED] + [feed] * (count - 2) + [STOP_SPEED]
    acc_factor, brake_factor = (0.86, 0.85) if length < 5 else (0.96, 0.95)
    piece = d / (count - 1)
    for i in range(count - 2, 0, -1):
        speeds[i] = min(speeds[i], reachable(piece, speeds[i + 1], AXIS_DEC, brake_factor))
    for i in range(count - 1):
        speeds[i + 1] = max(min(speeds[i + 1], reachable(piece, speeds[i], AXIS_ACC, acc_factor)), MIN_SPEED)
    smooth(points, speeds, 2 if count <= 6 else 1)
    v = np.array(speeds)
    return float(np.sum(2 * np.linalg.norm(piece) / (v[:-1] + v[1:])))


def square_path(feed):
    """Four sides; each corner of 90 degrees is sharper than the edge angle, so the path stops."""
    corners = [ORIGIN + np.array(c) for c in ((0, 0, 0), (50, 0, 0), (50, 50, 0), (0, 50, 0), (0, 0, 0))]
    assert math.pi / 2 > EDGE_ANGLE
    return sum(move_time([a, b], feed, (0.86, 0.85), START_SPEED, STOP_SPEED) for a, b in zip(corners, corners[1:]))


def spiral_points(count, turns, r0, r1):
    f = np.linspace(0, 1, count + 1)
    r = r0 + (r1 - r0) * f
    a = 2 * math.pi * turns * f
    return np.stack([ORIGIN[0] - r0 + r * np.cos(a), ORIGIN[1] + r * np.sin(a), np.zeros_like(a)], axis=1)


def spiral_radius(r0, r1, turns):
    """The exact radius of curvature of r = r0 + c theta at the point p."""
    c = (r1 - r0) / (2 * math.pi * turns)
    centre = np.array([ORIGIN[0] - r0, ORIGIN[1]])

    def radius(p):
        r = float(np.linalg.norm(p[:2] - centre))
        return (r * r + c * c) ** 1.5 / (r * r + 2 * c * c)

    return radius


def wave_points():
    x = 0.1 * np.arange(10000)
    return np.stack([ORIGIN[0] + x, ORIGIN[1] + 20 * np.sin(x / 15), np.zeros_like(x)], axis=1)


def wave_radius(p):
    x = p[0] - ORIGIN[0]
    slope = 20 / 15 * math.cos(x / 15)
    bend = 20 / 225 * abs(math.sin(x / 15))
    return math.inf if bend < 1e-12 else (1 + slope * slope) ** 1.5 / bend


def six_axis_curve_time(points, feed, rate):
    """A six-axis path of gentle bends with short segments, tick by tick: each segment takes the whole
    ticks its feed needs (rounded up: never faster than the feed), and after each tick inside a segment the output filter waits
    with standstill until its output (the mean of the window's commanded positions) lies within the
    curve-blend radius of the commanded position: a third of the largest radius, but at least 1.6 x the
    blend segment length. The last segment and the end samples do not wait (which only makes it
    faster); at the end the window drains."""
    count = int(rate * WORKING_WINDOW)
    window = [points[0].copy() for _ in range(count)]
    total = points[0] * count
    position = points[0].copy()
    ticks = 0

    def push(p):
        nonlocal total, ticks
        total = total + p - window[ticks % count]
        window[ticks % count] = p.copy()
        ticks += 1

    for j in range(1, len(points)):
        delta = points[j] - points[j - 1]
        length = float(np.linalg.norm(delta))
        n = math.ceil(rate * length / feed)
        last = j + 1 == len(points)
        if not last:
            reference = min(float(np.linalg.norm(points[j + 1] - points[j])), 1.2 * length)
            segment_radius = 1.6 * reference
            radius = max(CURVE_BLEND_MAX_RADIUS / 3, segment_radius)
        for _ in range(n - 1):
            position = position + delta / n
            push(position)
            while not last and np.linalg.norm(position - total / count) > radius:
                push(position)
        position = points[j].copy()
        push(position)
    while np.linalg.norm(position - total / count) > 1e-9 and ticks < 10**7:
        push(position)
    return ticks / rate


def bounds():
    circle = spiral_points(360, 1, 50, 50)
    return {
        "short line": line((0.5, 0.3, 0), 500),
        "long line": line((800, 500, 20), 10000),
        "point move": line((40, -30, 0), 300),
        "square": square_path(200),
        "circle": move_time(circle, 300, (0.86, 0.85), START_SPEED, STOP_SPEED, lambda p: 50.0),
        "spiral": move_time(spiral_points(1000, 5, 50, 5), 300, (0.86, 0.85), START_SPEED, STOP_SPEED,
                            spiral_radius(50, 5, 5)),
        "polyline": move_time(wave_points(), 300, (0.86, 0.85), START_SPEED, STOP_SPEED, wave_radius),
    }


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    six_axis_circle = spiral_points(360, 1, 50, 50)
    with open(os.path.join(here, "job_time_bounds.csv"), "w") as out:
        for name, seconds in bounds().items():
            for rate in RATES:
                out.write(f"{name},{rate},{seconds:.6f}\n")
        # The curve blend keeps the output filter's lag within its radius, which sets the circle's pace.
        for rate in RATES:
            out.write(f"6-D circle,{rate},{six_axis_curve_time(six_axis_circle, 300, float(rate)):.6f}\n")


if __name__ == "__main__":
    main()
