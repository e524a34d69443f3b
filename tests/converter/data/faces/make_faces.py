"""Nests of touching parts drawn as loose strokes, for kelvane's faces runs, with the faces that an
independent polygon library (shapely's polygonize) finds in the same strokes.

Usage: make_faces.py FOLDER     writes facesNN.plt, facesNN.dxf and facesNN.faces, NN from 01 to 12

The seed is fixed and the DXF header stamps too, so the files come out the same on every run; they are
checked in beside this script.

A drawing is a grid of one to four rows and one to four columns of quadrilaterals whose corners are
moved at random, every one a part, as a CAD nest comes out when its outlines are exploded: each side
of each part is a stroke of its own, so a side that two parts share is drawn twice. Some parts are
drawn as one closed stroke instead, and about half have a hole (a smaller quadrilateral or a round)
drawn in one to three strokes. Every stroke runs either way, and each of its ends stops short of its
corner or runs past it by 0.05 to 0.25 mm, so ends that belong together lie less than the joining
tolerance (0.5 mm) apart. The strokes of a drawing are shuffled. Coordinates are whole plotter units
(1/40 mm) in both files; the DXF file is in millimetres ($INSUNITS 4, $LUNITS 2 as ezdxf writes it),
its strokes LINE entities, and LWPOLYLINE entities where a stroke has more than two points.

The faces: every stroke end, and every corner within 0.5 mm of one, is moved to the point where the
lines of the strokes through the points that lie so near one another (directly or through others)
meet best, the corner they were drawn from; the strokes are then merged (shapely's unary_union, which also nodes them) and polygonized. Faces
that fill a hole of another face are holes, not parts. A .faces file holds one row per part: the
centroid and area of its outline, the number of its holes and their areas, smallest first.
"""
import math
import random
import sys

import ezdxf
from shapely.geometry import LineString, Point, Polygon
from shapely.ops import polygonize, unary_union

ezdxf.options.write_fixed_meta_data_for_testing = True

SEED = 20270311
UNITS = 40  # plotter units per mm
TOLERANCE = 0.5
DRAWINGS = 12


class Maker:
    def __init__(self, seed):
        self.random = random.Random(seed)

    def uniform(self, low, high):
        return self.random.uniform(low, high)

    def chance(self, p):
        return self.random.random() < p

    def nudge(self):
        """How far an end stops short of its corner (positive) or runs past it (negative), in mm."""
        return self.uniform(0.05, 0.25) * self.random.choice((-1, 1))

    def stroke(self, points):
        """The polyline with both ends nudged along their end segments, either way round."""
        points = [list(p) for p in points]
        for end, inner in ((0, 1), (-1, -2)):
            a, b = points[end], points[inner]
            t = self.nudge() / math.dist(a, b)
            points[end] = [a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1])]
        if self.chance(0.5):
            points.reverse()
        return points

    def ring(self, corners, pieces):
        """A closed ring of corners cut at random corners into pieces strokes."""
        n = len(corners)
        start = self.random.randrange(n)
        corners = corners[start:] + corners[:start] + [corners[start]]
        cuts = sorted(self.random.sample(range(1, n), pieces - 1)) if pieces > 1 else []
        bounds = [0] + cuts + [n]
        return [self.stroke(corners[a:b + 1]) for a, b in zip(bounds, bounds[1:])]

    def grid(self, rows, columns, narrowest=45, widest=70):
        """The corners of the grid's cells, moved at random."""
        xs = [0.0]
        for _ in range(columns):
            xs.append(xs[-1] + self.uniform(narrowest, widest))
        ys = [0.0]
        for _ in range(rows):
            ys.append(ys[-1] + self.uniform(narrowest, widest))
        return [[(x + self.uniform(-5, 5), y + self.uniform(-5, 5)) for y in ys] for x in xs]

    def hole(self, quad):
        cx = sum(p[0] for p in quad) / 4
        cy = sum(p[1] for p in quad) / 4
        if self.chance(0.5):
            k = self.uniform(0.4, 0.5)
            return self.ring([(cx + k * (x - cx), cy + k * (y - cy)) for x, y in quad], self.random.randint(1, 3))
        r = 0.22 * min(math.dist(quad[0], quad[1]), math.dist(quad[1], quad[2]))
        circle = [(cx + r * math.cos(2 * math.pi * i / 24), cy + r * math.sin(2 * math.pi * i / 24))
                  for i in range(24)]
        return self.ring(circle, self.random.randint(1, 2))

    def drawing(self):
        """The strokes of one nest, each (pen, points in mm)."""
        rows, columns = 1, 1
        while rows * columns < 2:
            rows, columns = self.random.randint(1, 4), self.random.randint(1, 4)
        nodes = self.grid(rows, columns)
        strokes = []
        for i in range(columns):
            for j in range(rows):
                quad = [nodes[i][j], nodes[i + 1][j], nodes[i + 1][j + 1], nodes[i][j + 1]]
                pen = self.random.randint(1, 3)
                if self.chance(0.2):
                    strokes += [(pen, s) for s in self.ring(quad, 1)]
                else:
                    strokes += [(pen, self.stroke([quad[k], quad[(k + 1) % 4]])) for k in range(4)]
                if self.chance(0.5):
                    strokes += [(pen, s) for s in self.hole(quad)]
        self.random.shuffle(strokes)
        return [(pen, [(round(x * UNITS) / UNITS, round(y * UNITS) / UNITS) for x, y in points])
                for pen, points in strokes]


def snapped(strokes):
    """The strokes with every point that lies within the tolerance of an end, directly or through
    others, moved to the mean of its group: ends that belong together meet, also where a closed
    stroke runs through the corner."""
    points = [(i, k) for i, stroke in enumerate(strokes) for k in range(len(stroke))]
    at = [strokes[i][k] for i, k in points]
    is_end = [k == 0 or k == len(strokes[i]) - 1 for i, k in points]
    parent = list(range(len(points)))

    def find(n):
        while parent[n] != n:
            parent[n] = parent[parent[n]]
            n = parent[n]
        return n

    for a in range(len(points)):
        for b in range(a + 1, len(points)):
            if (is_end[a] or is_end[b]) and math.dist(at[a], at[b]) <= TOLERANCE:
                parent[find(a)] = find(b)
    groups = {}
    for n in range(len(points)):
        groups.setdefault(find(n), []).append(n)
    lines = [list(stroke) for stroke in strokes]
    for members in groups.values():
        corner = meeting_point([points[n] for n in members], strokes)
        for n in members:
            i, k = points[n]
            lines[i][k] = corner
    return lines


def meeting_point(members, strokes):
    """Where the lines of the strokes through the points meet best (least squares): the corner that
    ends nudged along their own lines came from. The mean of the points where the lines run one way."""
    a11 = a12 = a22 = b1 = b2 = 0.0
    for i, k in members:
        p = strokes[i][k]
        for j in (k - 1, k + 1):
            if 0 <= j < len(strokes[i]):
                q = strokes[i][j]
                length = math.dist(p, q)
                dx, dy = (q[0] - p[0]) / length, (q[1] - p[1]) / length
                # (I - d d^T): the distance to the line through p along d
                m11, m12, m22 = 1 - dx * dx, -dx * dy, 1 - dy * dy
                a11, a12, a22 = a11 + m11, a12 + m12, a22 + m22
                b1, b2 = b1 + m11 * p[0] + m12 * p[1], b2 + m12 * p[0] + m22 * p[1]
    det = a11 * a22 - a12 * a12
    if det < 1e-3 * (a11 + a22) ** 2:
        at = [strokes[i][k] for i, k in members]
        return (sum(x for x, _ in at) / len(at), sum(y for _, y in at) / len(at))
    return ((a22 * b1 - a12 * b2) / det, (a11 * b2 - a12 * b1) / det)


def parts_of(strokes):
    """Each part: its outline's centroid and area, and the areas of its holes."""
    faces = list(polygonize(unary_union([LineString(points) for points in snapped(strokes)])))
    holes = [Polygon(ring) for face in faces for ring in face.interiors]
    parts = []
    for face in faces:
        inside = face.representative_point()
        if any(hole.contains(inside) for hole in holes):
            continue
        outline = Polygon(face.exterior)
        parts.append((outline.centroid.x, outline.centroid.y, outline.area,
                      sorted(Polygon(ring).area for ring in face.interiors)))
    return sorted(parts)


def write_plot(path, strokes):
    with open(path, "w") as plot:
        plot.write("IN;\n")
        for pen, points in strokes:
            units = ["%d,%d" % (round(x * UNITS), round(y * UNITS)) for x, y in points]
            plot.write("SP%d;PU%s;PD%s;\n" % (pen, units[0], ",".join(units[1:])))
        plot.write("PU;SP;\n")


def write_dxf(path, strokes):
    doc = ezdxf.new("R2000")
    doc.units = ezdxf.units.MM
    space = doc.modelspace()
    for pen, points in strokes:
        if len(points) == 2:
            space.add_line(points[0], points[1], dxfattribs={"color": pen})
        else:
            space.add_lwpolyline(points, dxfattribs={"color": pen})
    doc.saveas(path)


def write_faces(path, parts):
    with open(path, "w") as table:
        table.write("# outline centroid x y in mm, area in mm^2; holes, their areas\n")
        for x, y, area, holes in parts:
            table.write("%.3f %.3f %.3f %d%s\n" % (x, y, area, len(holes), "".join(" %.3f" % h for h in holes)))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    maker = Maker(SEED)
    for number in range(1, DRAWINGS + 1):
        name = "%s/faces%02d" % (sys.argv[1], number)
        strokes = maker.drawing()
        write_plot(name + ".plt", strokes)
        write_dxf(name + ".dxf", strokes)
        write_faces(name + ".faces", parts_of([points for _, points in strokes]))


if __name__ == "__main__":
    main()
