#!/usr/bin/env python3
"""Drawings that cost the redrawing of tangled strokes the most, small enough for a test: stars of
strokes from one point, each ending in a fork so that its tip tangles, strokes on a coarse lattice,
each inside a square frame whose corner tangles so that all of it comes out as one part; and a
spire of two long strokes on a square, with a stroke that ends on one of them half way up.
Coordinates in plotter units (40 to the millimetre). The *_out.xml beside them are the cut jobs
that kelvane wrote for them before those costs were cut, kept to show that it still writes the
same; the far spires have none, as kelvane could not read them then."""
import math
import random

UNITS = 40


def stroke(points):
    head = "PU%d,%d;" % points[0]
    return head + "PD" + ",".join("%d,%d" % p for p in points[1:]) + ";\n"


def framed(lines, half):
    """The lines inside a square frame drawn side by side, with a spur at one corner."""
    side = half * UNITS
    corners = [(-side, -side), (side, -side), (side, side), (-side, side)]
    frame = [stroke([corners[i], corners[(i + 1) % 4]]) for i in range(4)]
    spur = [stroke([corners[0], (-side + 10 * UNITS, -side + 20 * UNITS)])]
    return frame + spur + lines


def star(spokes, radius, centre_jitter=0):
    """Spokes from (about) one point, each tip forked into two short strokes."""
    lines = []
    for i in range(spokes):
        turn = 2 * math.pi * i / spokes
        centre = (centre_jitter * (i % 3), 0)
        tip = (round(radius * UNITS * math.cos(turn)), round(radius * UNITS * math.sin(turn)))
        lines.append(stroke([centre, tip]))
        for side in (-1, 1):
            prong = (tip[0] + round(5 * UNITS * math.cos(turn + side * 0.5)),
                     tip[1] + round(5 * UNITS * math.sin(turn + side * 0.5)))
            lines.append(stroke([tip, prong]))
    return framed(lines, radius + 20)


def lattice(strokes, seed):
    """Short strokes on a lattice of quarter millimetres in a small square: ends and corners meet
    in crowds, at one point and a step or two apart."""
    pick = random.Random(seed)
    step = 10
    lines = []
    for _ in range(strokes):
        points = [(step * pick.randrange(80), step * pick.randrange(80)) for _ in range(pick.randrange(2, 5))]
        lines.append(stroke(points))
    return framed(lines, 40)


def spire(top):
    """A square drawn side by side, two strokes from its upper corners to a point top mm up, and a
    stroke from its lower left corner that ends on the first of them half way up."""
    side = 100 * UNITS
    corners = [(0, 0), (side, 0), (side, side), (0, side)]
    lines = [stroke([corners[i], corners[(i + 1) % 4]]) for i in range(4)]
    peak = (side // 2, round(top * UNITS))
    lines.append(stroke([(0, side), peak]))
    lines.append(stroke([(side, side), peak]))
    middle = peak[1] // 2
    on_side = round(peak[0] * (middle - side) / (peak[1] - side))
    lines.append(stroke([(0, 0), (on_side, middle)]))
    return lines


DRAWINGS = {
    "star21": star(21, 100),
    "star101": star(101, 400),
    "star_near_centre": star(99, 400, centre_jitter=4),
    "lattice": lattice(300, 7),
    "spire": spire(10000),
    "spire_far": spire(2e10),
    "spire_beyond": spire(1e17),
}

for name, lines in DRAWINGS.items():
    with open(name + ".plt", "w") as plot:
        plot.write("IN;SP1;" + "".join(lines) + "PU;SP;\n")
