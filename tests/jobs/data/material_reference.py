#!/usr/bin/python3
# Writes material_reference.txt: 50 seeded sets of nested star-shaped contours about one centre,
# each with 20 random points and whether shapely finds them inside an odd number of the contours.
import math
import random

from shapely.geometry import Point, Polygon

random.seed(55)


def star(cx, cy, low, high):
    n = random.randint(5, 10)
    angles = sorted(random.uniform(0, 2 * math.pi) for _ in range(n))
    return [(cx + r * math.cos(a), cy + r * math.sin(a)) for a, r in ((a, random.uniform(low, high)) for a in angles)]


lines = []
for _ in range(50):
    cx, cy = random.uniform(0, 500), random.uniform(0, 500)
    rings = [star(cx, cy, 40, 50), star(cx, cy, 15, 25), star(cx, cy, 3, 6)][: random.randint(1, 3)]
    for ring in rings:
        lines.append("R %d %s" % (len(ring), " ".join("%.17g %.17g" % p for p in ring)))
    for _ in range(20):
        x, y = cx + random.uniform(-55, 55), cy + random.uniform(-55, 55)
        inside = sum(Polygon(r).contains(Point(x, y)) for r in rings) % 2
        lines.append("Q %.17g %.17g %d" % (x, y, inside))
    lines.append("E")
with open(__file__.replace(".py", ".txt"), "w") as out:
    out.write("\n".join(lines) + "\n")
