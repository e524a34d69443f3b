#!/usr/bin/env python3
"""Writes job_time_bounds.csv: the shortest time each motion fixture of the planner invariants can take.

Rows: "<fixture>,<tick rate>,<seconds>" (a fixture's name may hold commas; the last two fields are
the rate and the seconds). Each bound follows the rules the controller's planners plan by, not what
their code does, with exact constant-acceleration kinematics wherever the plan leaves the time open:

- the circle, the spiral and the polyline: pieces of at most PIECE mm with a speed cap each (the
  feed, the axes' speeds along the tangent, the curvature speed on the path's known radius) and a
  forward and a backward pass (v^2 = u^2 + 2 a s, the path acceleration being the tightest axis limit
  along the tangent times the look-ahead factor); a piece takes 2 s / (u + v);
- the straight moves, the square, the knife square, the raster and the scan line: their own plan's
  points and speeds (the look-ahead gains slowly below the torque table's first row, the spline path
  slows on its curvature, the smoothing passes), exact constant acceleration between the points;
- the capped fixtures: the same models with the look-ahead's acceleration (both ways, on the dominant
  axis) no larger than the path's cap, or than the current tool's on a conservative (cutting) move;
  the capped circle by its spline path's own plan, as the pieces leave out the look-ahead's slow
  gain below the torque table's first row, which under a low cap takes a large share of its time;
- the six-axis paths and the oriented move: tick by tick through the output filter, its window
  widened where an axis's acceleration asks for it, its blends and drains;
- the C turn, the probing move, the correction feed and the jog step: the ticks their own rules fix.

The machine's values are those of the fixtures' controller (default preferences, flat torque
tables, the UDP bus). Run once; the test reads the checked-in result and needs no numpy. Manual
motion has no bound: it runs for as long as the operator holds it.
"""
import math
import os

import numpy as np

RATES = ("1220.7", "500")
ORIGIN = np.array([200.0, 200.0, 0.0])
PIECE = 0.01  # mm

# X, Y and Z: speeds, accelerations, steps and the speed of their torque table's first row, below
# which a chunk of microsteps gains as much speed as it does at that row's speed.
AXIS_SPEED = np.array([1250.0, 1250.0, 1250.0])  # mm/s
AXIS_ACC = np.array([5000.0, 5000.0, 5000.0])  # mm/s^2
AXIS_DEC = np.array([6000.0, 6000.0, 6000.0])
STEP = 12.5 / 1024  # mm
MICROSTEPS = 4
ROW1_SPEED = 62.5  # mm/s
ROW1_STEP_TIME = STEP / ROW1_SPEED  # s: alike for every axis (2048 steps a motor turn at 150 rpm)
ROW1_RPM = 150

# A, B and C (rad/s, rad/s^2); C turns half a turn for each motor turn.
ROTARY_SPEED = math.pi * 3000 / 60
ROTARY_ACC = np.array([5000.0, 5000.0, 5000.0])
ROTARY_DEC = np.array([6000.0, 6000.0, 6000.0])
C_TURN = math.pi  # rad
C_STEP = C_TURN / 2048  # rad

# Speeds of the planners.
START_SPEED, STOP_SPEED = 3.33, 4.0  # work and rapid alike
MIN_SPEED = 0.666  # mm/s: the floor of the look-ahead's forward pass
MIN_DIAMETER, MAX_DIAMETER = 4.0, 160.0
MIN_DIAMETER_SPEED = 25.0
MAX_DIAMETER_SPEED = 1000.0  # mm/s
EDGE_ANGLE = math.radians(22.5)
COS_MIN_EDGE = math.cos(EDGE_ANGLE)

# The planned points: about SMOOTH_CHECK_DIST apart; the spline path's smoothing passes of a work
# move and its points' distance from the given chords.
SMOOTH_CHECK_DIST = 2.5  # mm
SMOOTH_LEVEL = 2
SMOOTH_TOLERANCE = 0.25  # mm
KNIFE_TOLERANCE = 0.01  # mm: the knife fixture's own

# The six-axis planner's output filter: its window and blends.
WORKING_WINDOW = 0.1  # s
EDGE_BLEND_PRECISION = 90  # % of the window
CURVE_BLEND_MAX_RADIUS = 10.0  # mm

# The soft-PLC's position correction: its step a tick and its filter window.
CORRECTION_STEP = 0.02  # mm
CORRECTION_WINDOW = 0.02  # s
# The capped fixtures' caps on the look-ahead's acceleration (mm/s^2): the path's, and the current
# tool's (tool 1), which holds only on conservative moves.
FIXTURE_PATH_CAP = 1000.0
FIXTURE_TOOL_CAP = 800.0
FIXTURE_LOW_CAP = 300.0  # the path's, under which a fast circle's turn is held

# Ticks of a jog batch on the fixtures' bus (its UDP form).
JOG_BATCH = 18
# Samples between two looks at the probing sensor (one of the driver's own inputs).
PROBE_PASS = 2


class Caps:
    """The caps on the look-ahead's acceleration of the dominant axis: the path's, and the current
    tool's (infinite when no tool is current), which holds only on a conservative move."""

    def __init__(self, path=math.inf, tool=math.inf):
        self.path, self.tool = path, tool

    def of(self, conservative):
        return min(self.path, self.tool if conservative else math.inf)


NO_CAPS = Caps()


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
    """A path's time from its pieces' caps (the curvature speed on the radius radius_of gives) and
    the two passes between its start and end speeds."""
    lengths, tangents, radii = resample(points, radius_of)
    speed, acc, dec = piece_limits(tangents, factors)
    caps = np.minimum(speed, [curvature_speed(r, feed) for r in radii])
    return profile_time(lengths, caps, acc, dec, v_start, v_end)


def torque_factor(u, row1_speed):
    """The flat torque table's gain per step at the axis speed u: the time one step takes at u, but
    below the first row's speed the time it takes at that row's speed."""
    return ROW1_STEP_TIME * (1 if u <= row1_speed else row1_speed / u)


def reachable(d, v, limits, factor, cap):
    """The speed at the end of one segment of the straight move from v: the dominant axis's speed grows
    chunk by chunk of microsteps by its torque-weighted acceleration, which below the torque table's
    first row is that row's gain; the other axes may lower the acceleration with their own limits,
    and the cap bounds it."""
    d = np.abs(d)
    dominant = int(np.argmax(d))
    acc = limits[dominant] * factor
    for a in range(3):
        if a != dominant and d[a] * acc > d[dominant] * limits[a]:
            acc = d[dominant] * limits[a] / d[a]
    acc = min(acc, cap)
    steps = round(d[dominant] / STEP)
    cosine = d[dominant] / np.linalg.norm(d)
    u, j = v * cosine, 1
    while j < steps:
        u += torque_factor(u, ROW1_SPEED) * acc * MICROSTEPS
        j += MICROSTEPS
    if j > steps:
        u += torque_factor(u, ROW1_SPEED) * acc * (MICROSTEPS + steps - j)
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


def apply_speed_profile(points, speeds, conservative, caps):
    """The look-ahead over a planned polyline: a braking pass from the end (the first point keeps its
    speed) and an accelerating pass from the start, each segment integrated over its dominant axis's
    steps under the caps that hold for the move; the accelerating pass never leaves a point below
    MIN_SPEED."""
    acc_factor, brake_factor = (0.86, 0.85) if conservative else (0.96, 0.95)
    cap = caps.of(conservative)
    for i in range(len(points) - 2, 0, -1):
        braking = reachable(points[i + 1] - points[i], speeds[i + 1], AXIS_DEC, brake_factor, cap)
        speeds[i] = min(speeds[i], braking)
    for i in range(len(points) - 1):
        step = reachable(points[i + 1] - points[i], speeds[i], AXIS_ACC, acc_factor, cap)
        speeds[i + 1] = max(min(speeds[i + 1], step), MIN_SPEED)


def plan_time(points, speeds):
    """Exact constant acceleration between the planned points: each segment takes 2 s / (u + v)."""
    v = np.array(speeds)
    lengths = np.linalg.norm(np.diff(np.array(points), axis=0), axis=1)
    return float(np.sum(2 * lengths / (v[:-1] + v[1:])))


def straight_plan(target, feed, least_points, conservative, smoothings, caps):
    """A straight plan from the origin: points about SMOOTH_CHECK_DIST apart (at least least_points)
    at the feed within the axes' speeds, the rapid start and stop speeds at its ends, the look-ahead
    and its smoothing; smoothings(count) tells how often it smooths."""
    d = np.array(target, dtype=float)
    length = float(np.linalg.norm(d))
    feed = min(feed, float(np.min(AXIS_SPEED / (np.abs(d) / length + 1e-300))))
    count = max(least_points, int(length / SMOOTH_CHECK_DIST))
    points = [ORIGIN + d * i / (count - 1) for i in range(count)]
    speeds = [START_SPEED] + [feed] * (count - 2) + [STOP_SPEED]
    apply_speed_profile(points, speeds, conservative(length), caps)
    smooth(points, speeds, smoothings(count))
    return plan_time(points, speeds)


def line(target, feed, caps=NO_CAPS):
    """A straight positioning move, as its own plan asks: at least five points, the look-ahead
    conservative below 5 mm, smoothing twice for six points or fewer."""
    return straight_plan(target, feed, 5, lambda length: length < 5, lambda count: 2 if count <= 6 else 1, caps)


def hermite_spline(points):
    """The chord-length cubic through the points: at an inner point the slope of the parabola through
    it and its neighbours, no bend at either end. Per segment its length and the first, second and
    third order coefficients."""
    p = np.array(points, dtype=float)
    h = np.maximum(np.linalg.norm(np.diff(p, axis=0), axis=1), 1e-6)
    chord = np.diff(p, axis=0) / h[:, None]
    slope = np.zeros_like(p)
    slope[1:-1] = (chord[1:] * h[:-1, None] + chord[:-1] * h[1:, None]) / (h[:-1, None] + h[1:, None])
    c1, c2, c3 = slope[:-1].copy(), np.zeros_like(chord), np.zeros_like(chord)
    c1[0] = (3 * chord[0] - slope[1]) / 2
    c3[0] = (slope[1] - chord[0]) / (2 * h[0] ** 2)
    inner = slice(1, len(h) - 1)
    c2[inner] = (3 * chord[inner] - 2 * slope[1:-2] - slope[2:-1]) / h[inner, None]
    c3[inner] = (slope[1:-2] + slope[2:-1] - 2 * chord[inner]) / h[inner, None] ** 2
    c3[-1] = (slope[-2] - chord[-1]) / (2 * h[-1] ** 2)
    c2[-1] = -3 * c3[-1] * h[-1]
    return h, c1, c2, c3


def prepare_path(points, tolerance):
    """The spline path's own points: each segment of the given polyline cut into pieces of about
    SMOOTH_CHECK_DIST of the parameter of the spline through it, held within the tolerance of the
    chord, and a long segment's inner pieces moved onto the chord itself. (The given corners join
    sides of equal length, so none is pre-smoothed.)"""
    p = np.array(points, dtype=float)
    h, c1, c2, c3 = hermite_spline(p)
    prepared = [p[0]]
    for j in range(len(h)):
        m = max(1, int(h[j] / SMOOTH_CHECK_DIST + 0.5))
        for k in range(1, m):
            s = k * h[j] / m
            on_spline = p[j] + ((c3[j] * s + c2[j]) * s + c1[j]) * s
            along = float(np.clip((on_spline - p[j]) @ (p[j + 1] - p[j]) / h[j] ** 2, 0, 1))
            on_chord = p[j] + (p[j + 1] - p[j]) * along
            off = float(np.linalg.norm(on_spline - on_chord))
            if 1 < k < m - 1 and m > 12:
                prepared.append(on_chord)
            else:
                prepared.append(on_chord + (on_spline - on_chord) * min(1.0, tolerance / max(off, 1e-300)))
        prepared.append(p[j + 1])
    return np.array(prepared)


def curvature_speeds(points, feed, cap=math.inf):
    """A work move's speed per point of its spline: the square-root law on the radius its second
    derivative gives, the axes' speeds along its tangent, each axis's acceleration (under the cap) for
    its share of the bend on either side of the point, the stop speed as the floor; the start and stop
    speeds at its ends. The bend takes the whole acceleration: the planner's rule of half of it (so
    the walk keeps room to change speed in a bend) is its own, and its cost shows in the test."""
    h, c1, c2, c3 = hermite_spline(points)
    speeds = [min(feed, START_SPEED)]
    for i in range(1, len(points) - 1):
        bend = 2 * float(np.linalg.norm(c2[i]))
        s = curvature_speed(1 / bend if bend > 0 else math.inf, feed)
        for axis in range(3):
            if abs(c1[i][axis]) * s > AXIS_SPEED[axis]:
                s = AXIS_SPEED[axis] / abs(c1[i][axis])
            axis_bend = max(abs(2 * c2[i][axis]), abs(2 * c2[i - 1][axis] + 6 * c3[i - 1][axis] * h[i - 1]))
            limit = min(AXIS_ACC[axis], AXIS_DEC[axis], cap)
            if axis_bend * s * s > limit:
                s = math.sqrt(limit / axis_bend)
        speeds.append(max(s, min(feed, STOP_SPEED)))
    return speeds + [STOP_SPEED]


def spline_path(points, feed, tolerance, caps=NO_CAPS):
    """A work move of the spline planner, as its own plan asks: its prepared points, their curvature
    speeds, the conservative look-ahead and the smoothing (once, then SMOOTH_LEVEL times more); exact
    constant acceleration between the points. Its corners are not stops: the spline rounds them
    within the tolerance and crosses them at the curvature floor."""
    prepared = prepare_path(points, tolerance)
    speeds = curvature_speeds(prepared, min(feed, MAX_DIAMETER_SPEED), caps.of(True))
    apply_speed_profile(prepared, speeds, True, caps)
    smooth(prepared, speeds, 1 + SMOOTH_LEVEL)
    return plan_time(prepared, speeds)


def square():
    return [ORIGIN + np.array(c) for c in ((0, 0, 0), (50, 0, 0), (50, 50, 0), (0, 50, 0), (0, 0, 0))]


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


def six_axis(points):
    """Points of the six-axis planner (X, Y, Z, A, B, C) with A, B and C at rest."""
    return [np.concatenate([p, [0, 0, 0]]) for p in points]


def segment_ticks(delta, feed, rate, degrees):
    """The ticks of one six-axis segment: its linear length at the feed within the linear axes'
    speeds, no faster than each rotary axis allows (and, without the spline interpolator, than the
    feed read as degrees a second), in whole ticks rounded up (never faster than the feed)."""
    length = float(np.linalg.norm(delta[:3]))
    t = 1e-6
    if length > 1e-6:
        speed = min([feed] + [AXIS_SPEED[k] * length / abs(delta[k]) for k in range(3) if delta[k] != 0])
        t = length / speed
    angular = min(ROTARY_SPEED, math.radians(feed) if degrees else math.inf)
    t = max([t] + [abs(delta[k]) / angular for k in range(3, 6)])
    return math.ceil(rate * t)


def filter_slots(points, feeds, rate, degrees):
    """The output filter's window in ticks: WORKING_WINDOW, widened to as many ticks as the widest
    range of an axis's per-tick velocity (from rest) needs to stay within the axis's acceleration,
    since the moving average turns a step of velocity into a ramp over the window."""
    low, high = np.zeros(6), np.zeros(6)
    for p, q, feed in zip(points[:-1], points[1:], feeds[1:]):
        velocity = (q - p) * rate / max(1, segment_ticks(q - p, feed, rate, degrees))
        low, high = np.minimum(low, velocity), np.maximum(high, velocity)
    limits = np.minimum(np.concatenate([AXIS_ACC, ROTARY_ACC]), np.concatenate([AXIS_DEC, ROTARY_DEC]))
    return max(int(rate * WORKING_WINDOW), math.ceil(float(np.max((high - low) * rate / limits))))


def corner(points, j):
    """The cosine of the bend at point j and the curve blend's reach there: it waits while the
    output lags further than its radius behind the commanded position (the largest radius, or its
    third but at least 1.6 x the blend segment length when that is shorter), and only where the
    radius is longer than the segments about it."""
    a, b = points[j][:3] - points[j - 1][:3], points[j + 1][:3] - points[j][:3]
    la, lb = float(np.linalg.norm(a)), float(np.linalg.norm(b))
    cosine = float(a @ b) / (la * lb) if min(la, lb) >= 1e-6 else 1.0
    reference = min(lb, 1.2 * la)
    largest = CURVE_BLEND_MAX_RADIUS
    radius = max(largest / 3, 1.6 * reference) if largest >= 1.6 * reference else largest
    within = largest > max(lb, reference)
    curve = cosine >= COS_MIN_EDGE and (cosine < 0.9975 or (cosine < 0.999 and max(la, lb) > largest))
    return cosine, radius, within, curve


class OutputFilter:
    """The moving average of the last N commanded positions; each push is one output tick."""

    def __init__(self, start, slots):
        self.window = [start.copy() for _ in range(slots)]
        self.total = start * slots
        self.ticks = 0

    def push(self, p):
        slot = self.ticks % len(self.window)
        self.total = self.total + p - self.window[slot]
        self.window[slot] = p.copy()
        self.ticks += 1

    def lag(self, p):
        return float(np.linalg.norm(p[:3] - self.total[:3] / len(self.window)))

    def wait(self, p, ticks):
        for _ in range(ticks):
            self.push(p)

    def blend(self, p, radius):
        while self.lag(p) > radius:
            self.push(p)


def six_axis_time(points, feeds, rate, degrees=False):
    """A six-axis path tick by tick through the output filter: each segment's ticks at the feed of
    its end point, the curve blend waiting inside a segment and at a gentle bend, a sharp corner
    emptying EDGE_BLEND_PRECISION % of the window, and the drain of the whole window at the end.
    (The fixtures' bends are sharper than an edge or too straight for the corner speeds.)"""
    slots = filter_slots(points, feeds, rate, degrees)
    out = OutputFilter(points[0], slots)
    for j in range(1, len(points)):
        delta = points[j] - points[j - 1]
        n = segment_ticks(delta, feeds[j], rate, degrees)
        last = j + 1 == len(points)
        cosine, radius, within, curve = (1.0, 0.0, False, False) if last else corner(points, j)
        for k in range(1, n):
            out.push(points[j - 1] + delta * k / n)
            if within:
                out.blend(points[j - 1] + delta * k / n, radius)
        out.push(points[j])
        if cosine < COS_MIN_EDGE:
            out.wait(points[j], int(slots * EDGE_BLEND_PRECISION / 100))
        elif curve:
            out.blend(points[j], radius)
    out.wait(points[-1], slots)
    return out.ticks / rate


def oriented_move(angle, lift, target):
    """The bus drives' move with orientation from the origin: ten points up to the lift height, the
    turn of C over nineteen points while X and Y go to the target and Z rises by half the lift and
    comes back, and ten points down; the lift and the descent at the largest curvature speed, the
    turn at half of it."""
    rise = lift - ORIGIN[2]
    points = [(0, ORIGIN[2] + rise * k / 10, 0) for k in range(10)] + [(0, lift, 0)]
    points += [(k / 20, lift + rise * min(k, 20 - k) / 20, angle * k / 20) for k in range(1, 21) if k != 10]
    points += [(1, lift - rise * k / 10, angle) for k in range(1, 11)]
    feeds = [MAX_DIAMETER_SPEED] * 11 + [MAX_DIAMETER_SPEED / 2] * 19 + [MAX_DIAMETER_SPEED] * 10
    way = np.array(target[:2]) - ORIGIN[:2]
    return [np.array([*(ORIGIN[:2] + way * t), z, 0, 0, c]) for t, z, c in points], feeds


def raster_line(start, end, run_out, speed, caps=NO_CAPS):
    """The raster line's own plan from the origin: the run-in to the line's start and the run-out
    after its end in points a third of SMOOTH_CHECK_DIST apart, the line in points SMOOTH_CHECK_DIST
    apart, the speed between the start and stop speeds, and the positioning look-ahead without
    smoothing."""
    s, e, r = ORIGIN + start, ORIGIN + end, ORIGIN + run_out

    def along(a, b, count, step):
        return [a + (b - a) / np.linalg.norm(b - a) * i * step for i in range(count)]

    run_in = int(3 * np.linalg.norm(s - ORIGIN) / SMOOTH_CHECK_DIST + 0.5)
    cut = int(np.linalg.norm(e - s) / SMOOTH_CHECK_DIST + 0.5)
    run_on = int(3 * np.linalg.norm(r - e) / SMOOTH_CHECK_DIST + 0.5)
    points = (along(ORIGIN, s, run_in, SMOOTH_CHECK_DIST / 3) + along(s, e, cut, SMOOTH_CHECK_DIST) +
              along(e, r, run_on - 1, SMOOTH_CHECK_DIST / 3) + [r])
    speeds = [START_SPEED] + [speed] * (len(points) - 2) + [STOP_SPEED]
    apply_speed_profile(points, speeds, False, caps)
    return plan_time(points, speeds)


def scan_line(end, speed, caps=NO_CAPS):
    """The scan line's own plan: at least twelve evenly spread points, the work look-ahead and one
    smoothing."""
    return straight_plan(end, speed, 12, lambda length: True, lambda count: 1, caps)


def round_half_away(x):
    return math.floor(abs(x) + 0.5) * (1 if x >= 0 else -1)


def c_turn_ticks(angle, rate):
    """The bus drives' turn of C alone, as it fixes its ticks: from 20 motor turns a minute each tick
    takes the steps its rate covers (at least one); after each step the rate falls by the torque-
    weighted braking once the steps left are fewer than the steps gained (weighed by acceleration
    over braking) and it is above 30 motor turns a minute, else rises by the torque-weighted
    acceleration while below the axis's speed and with more steps left than gained."""
    steps_left = round_half_away(angle / C_STEP)
    rate_now, gained, ticks = C_TURN * 20 / 60, 0, 0
    weigh = ROTARY_ACC[2] / ROTARY_DEC[2]
    while steps_left > 0:
        n = min(steps_left, max(1, round_half_away(rate_now / rate / C_STEP)))
        ticks += 1
        for _ in range(n):
            steps_left -= 1
            if gained * weigh > steps_left and rate_now > C_TURN * 30 / 60:
                rate_now -= torque_factor(rate_now, C_TURN * ROW1_RPM / 60) * ROTARY_DEC[2]
            elif rate_now < ROTARY_SPEED and steps_left > gained:
                rate_now += torque_factor(rate_now, C_TURN * ROW1_RPM / 60) * ROTARY_ACC[2]
                gained += 1
    return ticks / rate


def probing_move(sensor, target, speed, rate):
    """The probing move toward a sensor that switches the moment X is commanded there (the drives'
    lag behind their queue only adds to this), in passes of PROBE_PASS samples, each pass after a
    look at the sensor: standing samples, the approach from the start speed rising by a 500th of the
    difference a sample, the braking by a 200th a sample down to the start speed, standing samples,
    the release back at half the start speed spread over a pass until the sensor lets go, and the
    last standing samples."""
    x, v, samples = 0.0, START_SPEED, 32
    while x < min(sensor, target):
        for _ in range(PROBE_PASS):
            x += v / rate
            v = min(v + (speed - START_SPEED) / 500, speed)
        samples += PROBE_PASS
    while v > START_SPEED:
        for _ in range(PROBE_PASS):
            v = max(v - (speed - START_SPEED) / 200, START_SPEED)
            x += v / rate
        samples += PROBE_PASS
    samples += 32
    while x >= sensor:
        x -= START_SPEED * 0.5 / rate
        samples += PROBE_PASS
    return (samples + 20) / rate


def correction_feed(distance, rate):
    """The soft-PLC's correction fed through the output filter while the machine waits: at most
    CORRECTION_STEP a tick, then the window of CORRECTION_WINDOW drained."""
    return (math.ceil(distance / CORRECTION_STEP) + int(rate * CORRECTION_WINDOW)) / rate


def jog_step(rate):
    """The bus drives' jog step of at least a millimetre, as it fixes its ticks: the filter's window
    (a 20th of the tick rate in milliseconds) filled with standstill, sixteen batches of JOG_BATCH
    ticks, the window drained at the step's end and again when the jog ends."""
    window_ms = int(rate / 20)
    return (window_ms + 16 * JOG_BATCH + 2 * int(rate * window_ms / 1000)) / rate


def turning():
    """The six-axis fixture whose A, B and C turn along three segments."""
    return [np.array(p) for p in ((200, 200, 0, 0, 0, 0), (220, 200, 0, 0.5, 0.2, 1.0),
                                  (220, 230, 0, 1.0, 0.6, 2.5), (225, 235, 0, 0.2, 0.1, 0.5))]


def bounds(rate):
    """Each fixture's bound at one tick rate."""
    circle = spiral_points(360, 1, 50, 50)
    path_capped, tool_capped = Caps(path=FIXTURE_PATH_CAP), Caps(tool=FIXTURE_TOOL_CAP)
    return {
        "short line": line((0.5, 0.3, 0), 500),
        "long line": line((800, 500, 20), 10000),
        "point move": line((40, -30, 0), 300),
        "square": spline_path(square(), 200, SMOOTH_TOLERANCE),
        "circle": move_time(circle, 300, (0.86, 0.85), START_SPEED, STOP_SPEED, lambda p: 50.0),
        "spiral": move_time(spiral_points(1000, 5, 50, 5), 300, (0.86, 0.85), START_SPEED, STOP_SPEED,
                            spiral_radius(50, 5, 5)),
        "polyline": move_time(wave_points(), 300, (0.86, 0.85), START_SPEED, STOP_SPEED, wave_radius),
        "6-D circle": six_axis_time(six_axis(circle), [300] * len(circle), rate, degrees=True),
        "6-D A, B, C": six_axis_time(turning(), [200] * 4, rate, degrees=True),
        "knife square": spline_path(square(), 200, KNIFE_TOLERANCE),
        "C turn": c_turn_ticks(math.pi / 2, rate),
        "oriented move": six_axis_time(*oriented_move(math.pi / 3, 10, (220, 200)), rate),
        "probing move": probing_move(5, 20, 20, rate),
        "PLC correction feed": correction_feed(0.5, rate),
        "raster line": raster_line(np.array([10.0, 0, 0]), np.array([60.0, 0, 0]), np.array([70.0, 0, 0]),
                                   200),
        "scan line": scan_line((50, 20, 0), 150),
        "jog step": jog_step(rate),
        "path-capped square": spline_path(square(), 200, SMOOTH_TOLERANCE, path_capped),
        "path-capped line": line((100, 60, 0), 2000, path_capped),
        "path-capped raster line": raster_line(np.array([30.0, 0, 0]), np.array([80.0, 0, 0]),
                                               np.array([110.0, 0, 0]), 200, path_capped),
        "tool-capped circle": spline_path(circle, 300, SMOOTH_TOLERANCE, tool_capped),
        "tool-capped short line": line((4, 1, 0), 500, tool_capped),
        "tool-capped scan line": scan_line((50, 20, 0), 150, tool_capped),
        "path-capped fast circle": spline_path(circle, 1000, SMOOTH_TOLERANCE, Caps(path=FIXTURE_LOW_CAP)),
    }


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "job_time_bounds.csv"), "w") as out:
        table = {rate: bounds(float(rate)) for rate in RATES}
        for name in table[RATES[0]]:
            for rate in RATES:
                out.write(f"{name},{rate},{table[rate][name]:.6f}\n")


if __name__ == "__main__":
    main()
