#!/usr/bin/env python3
"""Writes random five-axis head chains (head_*.dh) and tool_points.txt, the tool point of each chain
for random axis values, computed with numpy from the link formulas with full 4x4 products.

Points are row vectors: a link is Rx(alfa) @ Tx(a) @ Tz(d) @ Rz(theta), the chain matrix is
L(n-1) @ ... @ L(0) @ T(tilt), and the tool point is its last row. Angles are degrees.
Each line of tool_points.txt: file x y z C B A H tool_x tool_y tool_z.
Run once with python3 and numpy (Debian: python3-numpy); the tests only read the files.
"""
import math
import os

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
JOINTS = "XYZCAHBRP"
CASES_PER_CHAIN = 50
rng = np.random.default_rng(38)


def rx(alfa):
    m = np.identity(4)
    c, s = math.cos(math.radians(alfa)), math.sin(math.radians(alfa))
    m[1, 1], m[1, 2], m[2, 1], m[2, 2] = c, s, -s, c
    return m


def rz(theta):
    m = np.identity(4)
    c, s = math.cos(math.radians(theta)), math.sin(math.radians(theta))
    m[0, 0], m[0, 1], m[1, 0], m[1, 1] = c, s, -s, c
    return m


def shift(x, y, z):
    m = np.identity(4)
    m[3, :3] = x, y, z
    return m


def tilt(f, a, b, c):
    terms = [g(math.radians(v)) for v in (a, b, c) for g in (math.sin, math.cos)]
    return [sum(f[6 * axis + k] * terms[k] for k in range(6)) + f[18 + axis] for axis in range(3)]


def fixed_row():
    return {"a": rng.uniform(-50, 50), "alfa": rng.uniform(-180, 180), "d": rng.uniform(-50, 50),
            "theta": rng.uniform(-180, 180), "scale": 1.0, "offset": 0.0, "joint": None}


def joint_row(joint, alfa=None):
    row = fixed_row()
    if alfa is not None:
        row["alfa"] = alfa
    row["joint"] = joint
    row["scale"] = rng.choice([1.0, -1.0, rng.uniform(0.5, 1.5)])
    row["offset"] = rng.uniform(-10, 10)
    return row


def make_chain(tilting_axis):
    rows = []
    if rng.random() < 0.5:
        rows += [joint_row("X", 0.0), joint_row("Y", 90.0), joint_row("Z", 90.0)]
    rows += [joint_row("C"), fixed_row(), joint_row(tilting_axis, rng.uniform(60, 120)), fixed_row(),
             joint_row("H")]
    factors = rng.uniform(-0.5, 0.5, 21)
    return rows, factors


def cell(row, column):
    driven = "d" if (row["joint"] or "X") in "XYZHRP" else "theta"
    return row["joint"] if row["joint"] and column == driven else "%.17g" % row[column]


def write_chain(name, rows, factors):
    with open(os.path.join(HERE, name), "w") as out:
        out.write("# random %d-row head for the tool point table\n" % len(rows))
        out.write("#TC=[" + "".join("%.17g; " % f for f in factors) + "]\n")
        for row in rows:
            out.write(" ".join(cell(row, c) for c in ("a", "alfa", "d", "theta", "scale", "offset")) + "\n")


def tool_point(rows, factors, inputs):
    m = shift(*tilt(factors, inputs["A"], inputs["B"], inputs["C"]))
    for row in rows:
        d, theta = row["d"], row["theta"]
        if row["joint"]:
            driven = row["scale"] * inputs[row["joint"]] + row["offset"]
            if row["joint"] in "CAB":
                theta = driven
            else:
                d = driven
        link = rx(row["alfa"]) @ shift(row["a"], 0, 0) @ shift(0, 0, d) @ rz(theta)
        m = link @ m
    return m[3, :3]


lines = []
for index in range(8):
    name = "head_%s_%d.dh" % ("ac" if index < 4 else "bc", index)
    rows, factors = make_chain("A" if index < 4 else "B")
    write_chain(name, rows, factors)
    for _ in range(CASES_PER_CHAIN):
        x, y, z = rng.uniform(-500, 500, 3)
        c, b, a = rng.uniform(-180, 180, 3)
        h = rng.uniform(0, 200)
        inputs = {"X": x, "Y": y, "Z": z, "C": c, "B": b, "A": a, "H": h, "R": 0.0, "P": 0.0}
        point = tool_point(rows, factors, inputs)
        lines.append(name + " " + " ".join("%.17g" % v for v in (x, y, z, c, b, a, h, *point)))

with open(os.path.join(HERE, "tool_points.txt"), "w") as out:
    out.write("\n".join(lines) + "\n")
