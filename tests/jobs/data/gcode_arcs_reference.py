"""Arcs in the three planes for the G-code drawing reader's tests, computed once with numpy.

Usage: gcode_arcs_reference.py > gcode_arcs_reference.txt

Each row: plane (0 G17, 1 G18, 2 G19), G code (2 or 3), start x y z, end x y z, I J K, R (0 when the
arc is given by its centre), then the centre x y z, the radius and the signed sweep about the plane's
normal (Z, Y, X; counter-clockwise positive, so G3 turns positive and G2 negative).
"""
import numpy as np

# In-plane axes (u, v) with u x v along the normal: XY about Z, ZX about Y, YZ about X.
AXES = {0: (0, 1, 2), 1: (2, 0, 1), 2: (1, 2, 0)}


def point(plane, u, v, w):
    p = np.zeros(3)
    iu, iv, iw = AXES[plane]
    p[iu], p[iv], p[iw] = u, v, w
    return np.round(p, 12)  # as a program writes them


def rows():
    centre_uv = np.array([3.0, -2.0])
    radius = 7.5
    depth = 1.25
    for plane in (0, 1, 2):
        centre = point(plane, centre_uv[0], centre_uv[1], depth)
        for code in (2, 3):
            sign = 1.0 if code == 3 else -1.0
            for start_angle in (0.0, np.pi / 3, -2.0):
                for turn in (np.pi / 2, np.pi, 2 * np.pi, 1.5 * np.pi):
                    sweep = sign * turn
                    ends = [start_angle, start_angle + sweep]
                    start, end = (point(plane, *(centre_uv + radius * np.array([np.cos(a), np.sin(a)])), depth)
                                  for a in ends)
                    if turn == 2 * np.pi:
                        end = start.copy()
                    offset = centre - start
                    yield plane, code, start, end, offset, 0.0, centre, radius, sweep
                    # A half circle by R is found only to the square root of the rounding of its
                    # ends, so its ends are taken where they are exact.
                    if turn < np.pi or (turn == np.pi and start_angle == 0):
                        yield plane, code, start, end, np.zeros(3), radius, centre, radius, sweep
                    elif turn == 1.5 * np.pi:
                        yield plane, code, start, end, np.zeros(3), -radius, centre, radius, sweep


def main():
    for plane, code, start, end, offset, r, centre, radius, sweep in rows():
        values = [*start, *end, *offset, r, *centre, radius, sweep]
        print(plane, code, " ".join(repr(float(v)) for v in values))


if __name__ == "__main__":
    main()
