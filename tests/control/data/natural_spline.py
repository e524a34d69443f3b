#!/usr/bin/env python3
"""Writes natural_spline.csv: natural cubic splines over the cumulative chord length, from scipy.

Rows: "point,<case>,x,y,z" for the input points, then "segment,<case>,<i>,<h>" followed by c1, c2, c3
of x, y and z, where the coordinate at distance s along segment i is P[i] + c1 s + c2 s^2 + c3 s^3.
Run once; the tests read the checked-in result and never need scipy.
"""
import math
import os

import numpy as np
from scipy.interpolate import CubicSpline


def cases():
    arc = [(10 * math.cos(a), 10 * math.sin(a), 0.0) for a in np.linspace(0, 2 * math.pi / 3, 9)]
    zigzag = [(2.0 * i, 3.0 if i % 2 else 0.0, 0.0) for i in range(8)]
    helix = [(5 * math.cos(a), 5 * math.sin(a), 0.8 * a) for a in np.linspace(0, 3 * math.pi, 13)]
    uneven = [(0, 0, 0), (0.2, 0.1, 0), (5, 1, 0.5), (5.5, 4, 1), (20, 6, 1), (21, 6.1, 0.2)]
    return [("arc", arc), ("zigzag", zigzag), ("helix", helix), ("uneven", uneven)]


def main():
    out_path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "natural_spline.csv")
    with open(out_path, "w") as out:
        for name, points in cases():
            p = np.array(points, dtype=float)
            h = np.linalg.norm(np.diff(p, axis=0), axis=1)
            t = np.concatenate(([0.0], np.cumsum(h)))
            spline = CubicSpline(t, p, bc_type="natural")
            for x, y, z in p:
                out.write(f"point,{name},{x!r},{y!r},{z!r}\n")
            for i in range(len(h)):
                row = [f"segment,{name},{i},{h[i]!r}"]
                for axis in range(3):
                    c3, c2, c1 = spline.c[0, i, axis], spline.c[1, i, axis], spline.c[2, i, axis]
                    row.append(f"{c1!r},{c2!r},{c3!r}")
                out.write(",".join(row) + "\n")


if __name__ == "__main__":
    main()
