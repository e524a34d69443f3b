#!/usr/bin/env python3
"""The sweeps of remote arcs, worked out independently of the server's own arithmetic: the signed
angle between the two radii from atan2 in XY, then taken round to the asked direction (positive:
counter-clockwise, 0 < sweep <= 2 pi; else clockwise, -2 pi <= sweep < 0), and the arc's end where
the start's radius turned by it lands. Prints the rows of kArcCases in ctrl_motion_commands_test.cpp."""
import math

CASES = [
    # what, start, end, centre, direction
    ("quarter counter-clockwise", (10, 0, 0), (0, 10, 0), (0, 0, 0), 1),
    ("the long way clockwise", (10, 0, 0), (0, 10, 0), (0, 0, 0), 0),
    ("full circle counter-clockwise", (10, 0, 0), (10, 0, 0), (0, 0, 0), 1),
    ("full circle clockwise", (10, 0, 0), (10, 0, 0), (0, 0, 0), 0),
    ("centre at Z 5", (10, 0, 0), (0, 10, 0), (0, 0, 5), 1),
    ("end beyond the radius", (10, 0, 2), (-30, 0, 7), (0, 0, 0), 1),
    ("off-origin centre clockwise", (5, 5, 1), (8, 2, 1), (5, 2, 1), 0),
]


def sweep(start, end, centre, direction):
    s = (start[0] - centre[0], start[1] - centre[1])
    e = (end[0] - centre[0], end[1] - centre[1])
    angle = math.atan2(s[0] * e[1] - s[1] * e[0], s[0] * e[0] + s[1] * e[1])
    if direction and angle <= 0:
        angle += 2 * math.pi
    elif not direction and angle >= 0:
        angle -= 2 * math.pi
    return angle


def arc_end(start, centre, angle):
    dx, dy = start[0] - centre[0], start[1] - centre[1]
    c, s = math.cos(angle), math.sin(angle)
    return (centre[0] + c * dx - s * dy, centre[1] + s * dx + c * dy, start[2])


for what, start, end, centre, direction in CASES:
    a = sweep(start, end, centre, direction)
    x, y, z = arc_end(start, centre, a)
    print('    {"%s", {%g, %g, %g}, {%g, %g, %g}, {%g, %g, %g}, %d, %.12f, {%.9f, %.9f, %g}},'
          % ((what,) + start + end + centre + (direction, a, x, y, z)))
