#!/usr/bin/python3
"""Rotations about random axes through random centres, by the Rodrigues formula.

Each row: angle in degrees, the axis I J K (any length), the centre X Y Z, then the images of the
unit X, Y and Z vectors. Run: /usr/bin/python3 make_rotation_table.py > rotation_table.txt
"""
import numpy as np

rng = np.random.default_rng(4512)
for _ in range(40):
    angle = rng.uniform(-720, 720)
    axis = rng.normal(size=3) * rng.uniform(0.01, 100)
    centre = rng.uniform(-500, 500, size=3)
    k = axis / np.linalg.norm(axis)
    cross = np.array([[0, -k[2], k[1]], [k[2], 0, -k[0]], [-k[1], k[0], 0]])
    theta = np.radians(angle)
    rotation = np.eye(3) + np.sin(theta) * cross + (1 - np.cos(theta)) * cross @ cross
    values = [angle, *axis, *centre, *rotation[:, 0], *rotation[:, 1], *rotation[:, 2]]
    print(" ".join(repr(float(v)) for v in values))
