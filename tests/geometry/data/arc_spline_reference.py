#!/usr/bin/python3
"""Reference points for the arc and spline tests, written to arc_reference.csv and spline_reference.csv.

Arcs: the start point is turned about the plane's normal with a rotation matrix, the normal coordinate
runs linearly towards the end's over the segment count, and the end point closes the arc.
Splines: scipy's CubicSpline (natural when open, periodic when closed) over the cumulative 3-D chord
length, sampled at evenly spaced parameters.
Run it again only when a case changes; the tests read the checked-in tables."""

import math
import numpy as np
from scipy.interpolate import CubicSpline

NORMALS = {0: np.array([0.0, 0.0, 1.0]), 1: np.array([0.0, 1.0, 0.0]), 2: np.array([1.0, 0.0, 0.0])}

# name, start, centre, angle, end, plane
ARCS = [
    ("quarter_r30", (40, 10, 0), (10, 10, 0), math.pi / 2, (0, 0, 5), 0),
    ("short_r10", (20, 0, 1), (10, 0, 1), 0.1, (0, 0, 1), 0),
    ("circle_cw_r10", (10, 0, 0), (0, 0, 0), -2 * math.pi, (0, 0, -2), 0),
    ("wide_r150", (150, 0, 0), (0, 0, 0), 0.3, (0, 0, 0), 0),
    ("zero_angle", (5, 5, 2), (0, 5, 2), 0.0, (0, 0, 7), 0),
    ("xz_above_centre", (0, 0, 10), (0, 0, 0), math.pi / 2, (0, 3, 0), 1),
    ("yz_above_centre", (0, 0, 10), (0, 0, 0), -1.0, (2, 0, 0), 2),
]

# name, points, closed, samples
SPLINES = [
    ("natural_open", [(0, 0, 0), (10, 5, 1), (18, -3, 2), (30, 4, 0), (41, 12, -1), (50, 0, 3)], False, 17),
    ("periodic_closed", [(0, 0, 0), (20, 2, 1), (25, 18, -1), (8, 25, 2), (-6, 12, 0)], True, 20),
]


def rotation(normal, theta):
    k = np.array([[0, -normal[2], normal[1]], [normal[2], 0, -normal[0]], [-normal[1], normal[0], 0]])
    return np.eye(3) + math.sin(theta) * k + (1 - math.cos(theta)) * (k @ k)


def segments(angle, radius):
    sweep = abs(angle)
    k, step = math.floor(sweep / 0.05) + 1, 0.05
    if radius > 25:
        k, step = k * 2, 0.025
    if radius > 100:
        k, step = k * 5, step / 5
    if k < 8:
        k, step = 8, sweep / 8.1
    return k, step


def arc(start, centre, angle, end, plane):
    start, centre, end = (np.array(v, dtype=float) for v in (start, centre, end))
    n = NORMALS[plane]
    r = start - centre
    in_plane = r - np.dot(r, n) * n
    k, step = segments(angle, np.linalg.norm(in_plane))
    thetas = []
    j = 1
    while step > 0 and j * step <= abs(angle) - step / 2:
        thetas.append(math.copysign(j * step, angle if angle != 0 else -1.0))
        j += 1
    normal_step = (np.dot(end, n) - np.dot(start, n)) / k
    out = []
    for j, theta in enumerate(thetas, start=1):
        p = centre + rotation(n, theta) @ in_plane
        out.append(p - np.dot(p, n) * n + (np.dot(start, n) + j * normal_step) * n)
    p = centre + rotation(n, angle) @ in_plane
    out.append(p - np.dot(p, n) * n + np.dot(end, n) * n)
    return out


def spline(points, closed, m):
    pts = np.array(points, dtype=float)
    if closed:
        pts = np.vstack([pts, pts[:1]])
    t = np.concatenate([[0.0], np.cumsum(np.linalg.norm(np.diff(pts, axis=0), axis=1))])
    curve = CubicSpline(t, pts, bc_type="periodic" if closed else "natural")
    return curve(np.linspace(0.0, t[-1], m))


with open("arc_reference.csv", "w") as f:
    f.write("case,index,x,y,z\n")
    for name, *args in ARCS:
        for i, p in enumerate(arc(*args)):
            f.write("%s,%d,%.17g,%.17g,%.17g\n" % (name, i, *p))

with open("spline_reference.csv", "w") as f:
    f.write("case,index,x,y,z\n")
    for name, points, closed, m in SPLINES:
        for i, p in enumerate(spline(points, closed, m)):
            f.write("%s,%d,%.17g,%.17g,%.17g\n" % (name, i, *p))
