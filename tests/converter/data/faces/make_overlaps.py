"""Nests whose strokes overlap, for kelvane's faces and common-cut runs, with the faces that an
independent polygon library (shapely's polygonize) finds in the parts as they were meant.

Usage: make_overlaps.py FOLDER   writes overlapsNN.plt, .dxf, .faces and .pens, NN from 01 to 24, and
                                 square.plt, .dxf and .faces

A nest is a grid of quadrilaterals with corners moved at random (as make_faces.py draws them, with
cells of 62 to 80 mm), its cells grouped into
parts of one to three cells (rectangles, rows of three, L-shapes), so parts share sides and a corner
of one part may lie on the side of another; about half of the parts have a hole. In the loose nests
every part's outline is cut at one to four random places along it (on a side or at a corner) into
strokes, and each hole into one or two; at each cut the two strokes meet, leave a gap or overlap,
by under 0.45 mm, so neighbouring parts' strokes run along the same sides and through the same
corners. In the closed nests every outline and hole is one closed stroke. The strokes are shuffled and
run either way. The faces are those of the outlines and holes as meant (parts_of of make_faces.py);
a .pens file holds, for each pen, the length of the lines its parts draw, each shared side once.

square is the smallest drawing where strokes ran along a drawn side and on through a corner: one
square of 59 mm as six strokes.
"""
import math
import random
import sys

from shapely.geometry import Polygon
from shapely.geometry.polygon import orient
from shapely.ops import unary_union

from make_faces import UNITS, Maker, parts_of, write_dxf, write_faces, write_plot

SEED = 20271215
DRAWINGS = 24
SQUARE = [[(4840, 2480), (2480, 2480), (2480, 4840)], [(120, 2480), (2480, 2480), (2480, 4842)],
          [(2480, 4840), (3964, 4840)], [(4840, 4846), (4843, 2483)], [(4843, 4840), (4330, 4840)],
          [(4337, 4840), (3953, 4840)]]


def position(ring, s):
    """The point at arc length s along the closed ring (wrapping), and the index of its side."""
    total = perimeter(ring)
    s %= total
    for i in range(len(ring)):
        a, b = ring[i], ring[(i + 1) % len(ring)]
        side = math.dist(a, b)
        if s <= side:
            t = s / side
            return (a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1])), i
        s -= side
    return ring[0], len(ring) - 1


def perimeter(ring):
    return sum(math.dist(ring[i], ring[(i + 1) % len(ring)]) for i in range(len(ring)))


def along(ring, s0, s1):
    """The path along the ring from arc length s0 to s1 (s1 > s0, wrapping)."""
    start, i = position(ring, s0)
    end, j = position(ring, s1)
    points = [start]
    laps = int((s1 - s0) // perimeter(ring))
    k = i
    steps = (j - i) % len(ring) + laps * len(ring)
    if steps == 0 and s1 - s0 > perimeter(ring) / 2:
        steps = len(ring)
    for _ in range(steps):
        k = (k + 1) % len(ring)
        points.append(ring[k])
    points.append(end)
    return [p for n, p in enumerate(points) if n == 0 or math.dist(p, points[n - 1]) > 1e-9]


class NestMaker(Maker):
    def cuts(self, ring, count):
        """Arc lengths of the cuts, some at corners."""
        total = perimeter(ring)
        corners = [sum(math.dist(ring[k], ring[k + 1]) for k in range(i)) for i in range(len(ring))]
        places = sorted(self.random.choice(corners) if self.chance(0.5) else self.uniform(0, total)
                        for _ in range(count))
        return [s for n, s in enumerate(places) if n == 0 or s - places[n - 1] > 5]

    def loose_ring(self, ring, count):
        """The ring as strokes between cuts that meet, leave a gap or overlap by under 0.45 mm."""
        cuts = self.cuts(ring, count)
        total = perimeter(ring)
        if len(cuts) == 1:
            cuts = [cuts[0], cuts[0] + total]
        else:
            cuts.append(cuts[0] + total)
        slack = [self.choice_slack() for _ in cuts]
        strokes = []
        for n in range(len(cuts) - 1):
            ahead = slack[n + 1] if n + 1 < len(cuts) - 1 else slack[0]
            begin = cuts[n] - slack[n][1]
            end = cuts[n + 1] + ahead[0]
            points = along(ring, begin, end)
            if self.chance(0.5):
                points.reverse()
            strokes.append(points)
        return strokes

    def choice_slack(self):
        """How far the stroke before a cut runs past it and the stroke after it starts before it
        (negative: stops short), together under 0.45 mm either way."""
        total = self.random.choice((0.0, self.uniform(-0.44, 0.44)))
        share = self.uniform(0, 1)
        return (total * share, total * (1 - share))

    def parts(self, rows, columns):
        """Cells grouped into parts of one to three neighbouring cells."""
        owner = {}
        cells = [(i, j) for i in range(columns) for j in range(rows)]
        self.random.shuffle(cells)
        groups = []
        for cell in cells:
            if cell in owner:
                continue
            group = [cell]
            owner[cell] = len(groups)
            for _ in range(self.random.choice((0, 0, 1, 2))):
                free = [(i + di, j + dj) for i, j in group for di, dj in ((1, 0), (-1, 0), (0, 1), (0, -1))
                        if 0 <= i + di < columns and 0 <= j + dj < rows and (i + di, j + dj) not in owner]
                if free:
                    chosen = self.random.choice(free)
                    owner[chosen] = len(groups)
                    group.append(chosen)
            groups.append(group)
        return groups

    def drawing(self, closed):
        """Each stroke (pen, points in mm), the parts' outlines and holes as meant, and their pens."""
        rows, columns = self.random.randint(1, 3), self.random.randint(2, 4)
        nodes = self.grid(rows, columns, 62, 80)  # every shared side at least the common cut's 50 mm
        quad = lambda i, j: [nodes[i][j], nodes[i + 1][j], nodes[i + 1][j + 1], nodes[i][j + 1]]
        strokes, meant = [], []
        for group in self.parts(rows, columns):
            outline = orient(unary_union([Polygon(quad(i, j)) for i, j in group]), 1.0)
            rings = [list(outline.exterior.coords)[:-1]]
            if self.chance(0.5):
                rings.append(self.hole(quad(*self.random.choice(group))))
            pen = self.random.randint(1, 3)
            for n, ring in enumerate(rings):
                meant.append((pen, [(round(x * UNITS) / UNITS, round(y * UNITS) / UNITS) for x, y in ring]))
                if closed:
                    strokes.append((pen, ring + [ring[0]] if self.chance(0.5) else (ring + [ring[0]])[::-1]))
                else:
                    strokes += [(pen, s) for s in self.loose_ring(ring, self.random.randint(2, 6) if n == 0 else self.random.randint(1, 2))]
        self.random.shuffle(strokes)
        return [(pen, [(round(x * UNITS) / UNITS, round(y * UNITS) / UNITS) for x, y in points])
                for pen, points in strokes], meant

    def hole(self, quad):
        cx = sum(p[0] for p in quad) / 4
        cy = sum(p[1] for p in quad) / 4
        if self.chance(0.5):
            return [(cx + 0.4 * (x - cx), cy + 0.4 * (y - cy)) for x, y in quad]
        r = 0.22 * min(math.dist(quad[0], quad[1]), math.dist(quad[1], quad[2]))
        return [(cx + r * math.cos(2 * math.pi * i / 24), cy + r * math.sin(2 * math.pi * i / 24)) for i in range(24)]


def pen_lengths(meant):
    """Each pen's drawn length, lines drawn by several of its parts counted once."""
    pens = {}
    for pen, ring in meant:
        pens.setdefault(pen, []).append(Polygon(ring).exterior)
    return {pen: unary_union(rings).length for pen, rings in pens.items()}


def write_pens(path, lengths):
    with open(path, "w") as table:
        table.write("# pen, length of its drawn lines in mm, shared sides once\n")
        for pen in sorted(lengths):
            table.write("%d %.3f\n" % (pen, lengths[pen]))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    maker = NestMaker(SEED)
    for number in range(1, DRAWINGS + 1):
        name = "%s/overlaps%02d" % (sys.argv[1], number)
        strokes, meant = maker.drawing(closed=number % 4 == 0)
        write_plot(name + ".plt", strokes)
        write_dxf(name + ".dxf", strokes)
        faces = parts_of([ring + [ring[0]] for _, ring in meant])
        write_faces(name + ".faces", [face for face in faces if face[2] > 1])  # no slivers of rounding
        write_pens(name + ".pens", pen_lengths(meant))
    square = [(1, [(x / UNITS, y / UNITS) for x, y in stroke]) for stroke in SQUARE]
    write_plot(sys.argv[1] + "/square.plt", square)
    write_dxf(sys.argv[1] + "/square.dxf", square)
    write_faces(sys.argv[1] + "/square.faces", parts_of([points for _, points in square]))


if __name__ == "__main__":
    main()
