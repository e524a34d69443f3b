#!/usr/bin/env python3
"""Writes vision_reference.csv: random quadrilaterals of four targets (given in shuffled order), their
located offsets, a point inside, and where the bilinear map from nominal to measured corners takes
it, the inverse solved by Newton's method with numpy. Run once; the tests read the checked-in result.

Row: 8 numbers of nominal X Y, 8 of offsets X Y, the point X Y, the expected X Y.
"""
import os

import numpy as np


def bilinear(k, s, t):
    return (1 - t) * ((1 - s) * k[0] + s * k[1]) + t * ((1 - s) * k[3] + s * k[2])


def inverse(k, p):
    st = np.array([0.5, 0.5])
    for _ in range(50):
        s, t = st
        q = bilinear(k, s, t)
        ds = (1 - t) * (k[1] - k[0]) + t * (k[2] - k[3])
        dt = (1 - s) * (k[3] - k[0]) + s * (k[2] - k[1])
        st = st - np.linalg.solve(np.column_stack([ds, dt]), q - p)
    return st


def main():
    rng = np.random.default_rng(60)
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "vision_reference.csv")
    with open(path, "w") as out:
        for _ in range(40):
            w, h = rng.uniform(50, 300, 2)
            ox, oy = rng.uniform(-500, 500, 2)
            box = np.array([[0, 0], [w, 0], [w, h], [0, h]]) + [ox, oy]
            nominal = box + rng.uniform(-0.05, 0.05, (4, 2)) * [w, h]
            offsets = rng.uniform(-3, 3, (4, 2))
            s, t = rng.uniform(0.05, 0.95, 2)
            p = bilinear(nominal, s, t)
            s, t = inverse(nominal, p)
            expected = bilinear(nominal + offsets, s, t)
            order = rng.permutation(4)
            row = list(nominal[order].ravel()) + list(offsets[order].ravel()) + list(p) + list(expected)
            out.write(",".join(repr(float(v)) for v in row) + "\n")


if __name__ == "__main__":
    main()
