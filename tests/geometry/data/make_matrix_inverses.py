#!/usr/bin/env python3
"""Writes matrix_inverses.txt: 200 well-conditioned random 4x4 matrices and their inverses.

Each line holds 32 numbers: the source matrix row by row, then its inverse row by row.
Run once with python3 and numpy (Debian: python3-numpy); the tests only read the table.
"""
import os

import numpy as np

COUNT = 200
MAX_CONDITION = 50.0

rng = np.random.default_rng(20261214)
lines = []
while len(lines) < COUNT:
    source = rng.uniform(-10.0, 10.0, (4, 4))
    if np.linalg.cond(source) > MAX_CONDITION:
        continue
    inverse = np.linalg.inv(source)
    lines.append(" ".join("%.17g" % v for v in np.concatenate((source.ravel(), inverse.ravel()))))

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "matrix_inverses.txt"), "w") as out:
    out.write("\n".join(lines) + "\n")
