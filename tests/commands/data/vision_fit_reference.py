#!/usr/bin/env python3
"""Writes vision_fit_reference.txt: seeded two- and three-target cases and the transforms they give.

Each line: the target count n, then n nominal centres (x y), n located offsets (x y), then the
16 values of the row-vector matrix row by row (translation in the last row). Three targets are
given in a shuffled order; the reference orders them itself (target 0 opposite the longest side,
target 1 the far end of the longer side meeting there). Run once with python3 and numpy
(Debian: python3-numpy); the tests only read the table.
"""
import os

import numpy as np

rng = np.random.default_rng(20261215)


def row_matrix(linear, translation):
    """The 4x4 row-vector matrix of p -> linear @ p + translation in X and Y."""
    m = np.identity(4)
    m[0:2, 0:2] = linear.T
    m[3, 0:2] = translation
    return m


def two_targets(nominal, offset):
    measured = nominal + offset
    dn = nominal[1] - nominal[0]
    dm = measured[1] - measured[0]
    turn = np.arctan2(dm[1], dm[0]) - np.arctan2(dn[1], dn[0])
    rotation = np.array([[np.cos(turn), -np.sin(turn)], [np.sin(turn), np.cos(turn)]])
    nc = nominal.mean(axis=0)
    mc = measured.mean(axis=0)
    return row_matrix(rotation, mc - rotation @ nc)


def ordered(nominal):
    sides = [np.linalg.norm(nominal[(k + 1) % 3] - nominal[(k + 2) % 3]) for k in range(3)]
    corner = int(np.argmax(sides))
    others = [k for k in range(3) if k != corner]
    others.sort(key=lambda k: -np.linalg.norm(nominal[k] - nominal[corner]))
    return [corner] + others


def frame(points):
    u = points[1] - points[0]
    width = np.linalg.norm(u)
    u = u / width
    v = np.array([-u[1], u[0]])
    height = abs(np.dot(points[2] - points[0], v))  # to the line through targets 0 and 1
    return np.column_stack([u, v]), width, height


def three_targets(nominal, offset):
    order = ordered(nominal)
    nominal = nominal[order]
    measured = (nominal + offset[order])
    frame_n, width_n, height_n = frame(nominal)
    frame_m, width_m, height_m = frame(measured)
    linear = frame_m @ np.diag([width_m / width_n, height_m / height_n]) @ frame_n.T
    return row_matrix(linear, measured[0] - linear @ nominal[0])


lines = []
for n, count, spread in ((2, 12, 3.0), (3, 12, 4.0)):
    for _ in range(count):
        while True:
            nominal = rng.uniform(0.0, 1200.0, (n, 2))
            sides = [np.linalg.norm(nominal[a] - nominal[b]) for a in range(n) for b in range(a + 1, n)]
            if min(sides) > 100 and (n == 2 or min(frame(nominal[ordered(nominal)])[1:]) > 100):
                break
        offset = rng.uniform(-spread, spread, (n, 2))
        matrix = two_targets(nominal, offset) if n == 2 else three_targets(nominal, offset)
        values = [n] + list(nominal.ravel()) + list(offset.ravel()) + list(matrix.ravel())
        lines.append(" ".join(repr(float(v)) if i else str(v) for i, v in enumerate(values)))

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "vision_fit_reference.txt"), "w") as out:
    out.write("\n".join(lines) + "\n")
