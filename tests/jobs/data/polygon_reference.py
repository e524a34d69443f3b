#!/usr/bin/python3
# Writes polygon_reference.txt: 200 seeded random simple polygons (star-shaped about a centre), with
# their signed area, three points and whether each lies inside, and a probe segment with the
# distances along it of its crossings with the outline, all computed with shapely.
import math
import random

from shapely.algorithms.cga import signed_area
from shapely.geometry import LineString, Point, Polygon

random.seed(20261214)
lines = []
count = 0
while count < 200:
    n = random.randint(3, 12)
    cx, cy = random.uniform(-100, 100), random.uniform(-100, 100)
    angles = sorted(random.uniform(0, 6.283185307179586) for _ in range(n))
    if random.random() < 0.5:
        angles.reverse()
    points = []
    for a in angles:
        r = random.uniform(5, 50)
        points.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    polygon = Polygon(points)
    if not polygon.is_valid:
        continue
    count += 1
    lines.append("P %d %s" % (n, " ".join("%.17g %.17g" % p for p in points)))
    lines.append("A %.17g" % signed_area(polygon.exterior))
    for _ in range(3):
        x, y = cx + random.uniform(-55, 55), cy + random.uniform(-55, 55)
        lines.append("C %.17g %.17g %d" % (x, y, polygon.contains(Point(x, y))))
    a = (cx + random.uniform(-60, 60), cy + random.uniform(-60, 60))
    b = (cx + random.uniform(-60, 60), cy + random.uniform(-60, 60))
    probe = LineString([a, b])
    hits = probe.intersection(polygon.exterior)
    found = [hits] if hits.geom_type == "Point" else list(getattr(hits, "geoms", []))
    distances = sorted(probe.project(p) for p in found if p.geom_type == "Point")
    lines.append("S %.17g %.17g %.17g %.17g %d %s" % (a + b + (len(distances), " ".join("%.17g" % d for d in distances))))
with open(__file__.replace(".py", ".txt"), "w") as out:
    out.write("\n".join(lines) + "\n")
