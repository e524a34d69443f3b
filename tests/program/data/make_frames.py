#!/usr/bin/env python3
"""Writes frames.txt: random work frames with orthonormal axes (from a QR decomposition), a program
point and its machine point, computed with numpy as offset + R @ (p - origin), where the columns of
R are the frame's X, Y and Z axes.
Each line: X0 Y0 Z0 OffX OffY OffZ VxX VxY VxZ VyX VyY VyZ VzX VzY VzZ px py pz mx my mz.
Run once with python3 and numpy (Debian: python3-numpy); the tests only read the file.
"""
import os

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
CASES = 40
rng = np.random.default_rng(41)

with open(os.path.join(HERE, "frames.txt"), "w") as out:
    for _ in range(CASES):
        q, r = np.linalg.qr(rng.normal(size=(3, 3)))
        q = q @ np.diag(np.sign(np.diag(r)))
        origin = rng.uniform(-500, 500, 3)
        offset = rng.uniform(-2000, 2000, 3)
        p = rng.uniform(-1000, 1000, 3)
        m = offset + q @ (p - origin)
        values = list(origin) + list(offset) + list(q[:, 0]) + list(q[:, 1]) + list(q[:, 2]) + list(p) + list(m)
        out.write(" ".join("%.17g" % v for v in values) + "\n")
