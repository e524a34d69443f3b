#!/usr/bin/python3
"""Writes arc_points.txt: the points an arc of G2 or G3 is cut into, for the arc tests.

Each arc is a line "arc PLANE MODE SX SY SZ CX CY CZ EX EY EZ EA" (plane 0 XY, 1 XZ, 2 YZ; mode 2
clockwise, 3 counter-clockwise; the start's A is 0), then one line "X Y Z A" per point after the
start, the end point last. The sweep is found with atan2 and the points by rotating the start about
the plane normal with a rotation matrix, so the figures do not share the interpreter's formulas.
Run it with numpy installed; the tests only read the file.
"""
import numpy as np

# in-plane axes, helix axis, normal, and whether the plane is seen from below (XZ)
PLANES = [((0, 1), 2, np.array([0.0, 0.0, 1.0]), False),
          ((0, 2), 1, np.array([0.0, 1.0, 0.0]), True),
          ((1, 2), 0, np.array([1.0, 0.0, 0.0]), False)]

ARCS = [
    (0, 2, (10, 0, 0), (0, 0, 0), (0, -10, 0), 0.0),      # quarter, radius 10
    (0, 3, (30, 0, 0), (0, 0, 0), (0, 30, -5), 0.0),      # quarter helix, radius 30
    (0, 2, (150, 0, 0), (0, 0, 0), (0, -150, 0), 0.0),    # quarter, radius 150
    (1, 2, (0, 0, 0), (5, 0, 0), (10, 0, 0), 0.0),        # half circle in XZ
    (2, 3, (0, 5, 0), (0, 0, 0), (0, 5 * np.cos(0.1), 5 * np.sin(0.1)), 0.0),  # 0.1 rad in YZ
    (0, 3, (5, 0, 0), (0, 0, 0), (5, 0, 0), 0.0),         # full circle
    (0, 2, (0, 0, 1), (5, 0, 1), (10, 0, 1), 1.0),        # half circle turning A to 1 rad
]


def sweep(plane, mode, s, c, e):
    (i, j), _, _, reversed_plane = PLANES[plane]
    u, v = s - c, e - c
    if np.linalg.norm(s - e) < 0.001 and np.linalg.norm(s - c) > 0.1:
        return -2 * np.pi if mode == 2 else 2 * np.pi
    angle = np.arctan2(u[i] * v[j] - u[j] * v[i], u[i] * v[i] + u[j] * v[j])
    if reversed_plane:
        angle = -angle
    if mode == 2 and angle > -1e-5:
        angle -= 2 * np.pi
    if mode == 3 and angle < 1e-5:
        angle += 2 * np.pi
    return angle


def rotation(axis, angle):
    k = np.array([[0, -axis[2], axis[1]], [axis[2], 0, -axis[0]], [-axis[1], axis[0], 0]])
    return np.eye(3) + np.sin(angle) * k + (1 - np.cos(angle)) * k @ k


def points(plane, mode, s, c, e, ea):
    _, helix, normal, _ = PLANES[plane]
    total = sweep(plane, mode, s, c, e)
    r = s - c
    rho = np.linalg.norm(r - normal * np.dot(r, normal))
    turn = abs(total)
    steps, step = int(turn / 0.04 + 1), 0.04
    if steps < 8:
        steps, step = 8, turn / 8.1
    if rho > 25:
        steps, step = steps * 2, step / 2
    if rho > 100:
        steps, step = steps * 5, step / 5
    out = []
    k = 1
    while k * step <= turn - step / 2:
        p = c + rotation(normal, np.copysign(k * step, total)) @ r
        p[helix] = s[helix] + k * (e[helix] - s[helix]) / steps
        out.append((*p, k * ea / steps))
        k += 1
    out.append((*e, ea))
    return out


with open("arc_points.txt", "w") as f:
    for plane, mode, s, c, e, ea in ARCS:
        s, c, e = (np.array(v, dtype=float) for v in (s, c, e))
        f.write("arc %d %d %s %s %s %r\n" % (plane, mode, " ".join(map(repr, s)), " ".join(map(repr, c)),
                                            " ".join(map(repr, e)), ea))
        for p in points(plane, mode, s, c, e, ea):
            f.write(" ".join(repr(float(v)) for v in p) + "\n")
