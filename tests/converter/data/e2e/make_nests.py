"""Nests of parts drawn as an HPGL plot would deliver them, for kelvane's end-to-end runs.

Usage: make_nests.py FOLDER     writes nest10.plt, nest10.parts, nest100.plt and nest100.parts

The seed is fixed, so the files come out the same on every run; they are checked in beside this script.

A part is an outline (a rectangle, a rounded rectangle, a round drawn as arcs or one circle command)
with, by chance, a hole (a circle command or a rectangle) and a slot (two lines and two half circles).
Parts stand on a grid of 60 mm cells. Every ring but a circle command is drawn in one to four strokes;
each stroke starts 0.1 to 0.45 mm after the point where the one before it ended, half of them run
backwards, and the strokes of the whole nest are shuffled. Pens run from 1 to 8, one per ring.

A .parts file holds one row per part: the outline's box in mm (x0 y0 x1 y1) and the number of lines
the part is drawn with (outline, hole, slot).
"""
import math
import random
import sys

UNITS = 40  # plotter units per mm
CELL = 60 * UNITS
SEED = 20261214


class Line:
    def __init__(self, start, end):
        self.start, self.end = start, end

    def length(self):
        return math.dist(self.start, self.end)

    def split(self, t):
        middle = (round(self.start[0] + t * (self.end[0] - self.start[0])),
                  round(self.start[1] + t * (self.end[1] - self.start[1])))
        return [Line(self.start, middle), Line(middle, self.end)]

    def reversed(self):
        return Line(self.end, self.start)

    def advanced(self, gap):
        """The line with its start moved gap units towards its end."""
        t = gap / self.length()
        return Line((round(self.start[0] + t * (self.end[0] - self.start[0])),
                     round(self.start[1] + t * (self.end[1] - self.start[1]))), self.end)

    def hpgl(self):
        return "PD%d,%d;" % self.end


class Arc:
    """An arc about centre of radius from the angle start (degrees) through sweep (degrees)."""

    def __init__(self, centre, radius, start, sweep):
        self.centre, self.radius, self.angle, self.sweep = centre, radius, start, sweep

    def point(self, degrees):
        a = math.radians(degrees)
        return (round(self.centre[0] + self.radius * math.cos(a)),
                round(self.centre[1] + self.radius * math.sin(a)))

    @property
    def start(self):
        return self.point(self.angle)

    @property
    def end(self):
        return self.point(self.angle + self.sweep)

    def length(self):
        return abs(math.radians(self.sweep)) * self.radius

    def split(self, t):
        return [Arc(self.centre, self.radius, self.angle, t * self.sweep),
                Arc(self.centre, self.radius, self.angle + t * self.sweep, (1 - t) * self.sweep)]

    def reversed(self):
        return Arc(self.centre, self.radius, self.angle + self.sweep, -self.sweep)

    def advanced(self, gap):
        turn = math.copysign(math.degrees(gap / self.radius), self.sweep)
        return Arc(self.centre, self.radius, self.angle + turn, self.sweep - turn)

    def hpgl(self):
        return "AA%d,%d,%.3f;" % (self.centre[0], self.centre[1], self.sweep)


def rectangle(x0, y0, x1, y1):
    corners = [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]
    return [Line(corners[i], corners[(i + 1) % 4]) for i in range(4)]


def rounded_rectangle(x0, y0, x1, y1, r):
    return [Line((x0 + r, y0), (x1 - r, y0)), Arc((x1 - r, y0 + r), r, 270, 90),
            Line((x1, y0 + r), (x1, y1 - r)), Arc((x1 - r, y1 - r), r, 0, 90),
            Line((x1 - r, y1), (x0 + r, y1)), Arc((x0 + r, y1 - r), r, 90, 90),
            Line((x0, y1 - r), (x0, y0 + r)), Arc((x0 + r, y0 + r), r, 180, 90)]


def round_outline(cx, cy, r, pieces):
    step = 360 / pieces
    return [Arc((cx, cy), r, i * step, step) for i in range(pieces)]


def slot(cx, cy, length, width):
    """Two straight sides and two half circles, length between the circles' centres."""
    r, h = width // 2, length // 2
    return [Line((cx - h, cy - r), (cx + h, cy - r)), Arc((cx + h, cy), r, 270, 180),
            Line((cx + h, cy + r), (cx - h, cy + r)), Arc((cx - h, cy), r, 90, 180)]


class NestMaker:
    def __init__(self, seed):
        self.random = random.Random(seed)

    def uniform(self, low, high):
        return self.random.uniform(low, high)

    def chance(self, p):
        return self.random.random() < p

    def pen(self):
        return self.random.randint(1, 8)

    def strokes_of(self, ring):
        """The ring cut into one to four strokes that each start a gap after the last one ended."""
        elements = []
        for element in ring:
            elements += element.split(self.uniform(0.3, 0.7)) if self.chance(0.5) else [element]
        turn = self.random.randrange(len(elements))
        elements = elements[turn:] + elements[:turn]
        for _ in range(50):
            cuts = sorted(self.random.sample(range(1, len(elements)), self.random.randint(0, min(3, len(elements) - 1))))
            bounds = [0] + cuts + [len(elements)]
            strokes = [self.with_gap(elements[a:b]) for a, b in zip(bounds, bounds[1:])]
            if len(strokes) == 1 or all(self.stays_open(stroke) for stroke in strokes):
                return [self.maybe_reversed(stroke) for stroke in strokes]
        return [self.maybe_reversed(self.with_gap(elements))]

    def with_gap(self, elements):
        gap = self.uniform(0.1, 0.45) * UNITS
        return [elements[0].advanced(gap)] + elements[1:]

    @staticmethod
    def stays_open(stroke):
        """A stroke over 20 mm whose ends lie under 5 mm apart would be closed on reading."""
        length = sum(element.length() for element in stroke) / UNITS
        ends = math.dist(stroke[0].start, stroke[-1].end) / UNITS
        return length >= 3 and (length <= 20 or ends >= 5.5)

    def maybe_reversed(self, stroke):
        if self.chance(0.5):
            return [element.reversed() for element in reversed(stroke)]
        return stroke

    def part(self, cell_x, cell_y):
        """The part's strokes, its outline box in units and its number of lines."""
        kind = self.random.choice(["rectangle", "rounded", "round", "circle"])
        w = round(self.uniform(30, 50) * UNITS)
        if kind in ("round", "circle"):
            w -= w % 2  # so the centre falls on a whole unit
        h = w if kind in ("round", "circle") else round(self.uniform(30, 50) * UNITS)
        x0 = cell_x + round(self.uniform(0, 60 * UNITS - 5 * UNITS - w))
        y0 = cell_y + round(self.uniform(0, 60 * UNITS - 5 * UNITS - h))
        x1, y1, cx = x0 + w, y0 + h, x0 + w // 2
        strokes = []
        if kind == "rectangle":
            strokes += self.ring(rectangle(x0, y0, x1, y1))
        elif kind == "rounded":
            strokes += self.ring(rounded_rectangle(x0, y0, x1, y1, round(self.uniform(3, 8) * UNITS)))
        elif kind == "round":
            strokes += self.ring(round_outline(cx, y0 + w // 2, w // 2, self.random.randint(2, 4)))
        else:
            strokes.append((self.pen(), "PU%d,%d;CI%d;" % (cx, y0 + w // 2, w // 2)))
        lines = 1
        small = min(w, h)
        if self.chance(0.6):
            hole_y, r = y0 + round(0.62 * h), round(0.15 * small)
            if self.chance(0.5):
                strokes.append((self.pen(), "PU%d,%d;CI%d;" % (cx, hole_y, r)))
            else:
                strokes += self.ring(rectangle(cx - r, hole_y - r, cx + r, hole_y + r))
            lines += 1
        if self.chance(0.6):
            strokes += self.ring(slot(cx, y0 + round(0.3 * h), round(0.35 * w), round(0.14 * small)))
            lines += 1
        return strokes, (x0, y0, x1, y1), lines

    def ring(self, elements):
        pen = self.pen()
        return [(pen, self.hpgl(stroke)) for stroke in self.strokes_of(elements)]

    @staticmethod
    def hpgl(stroke):
        return "PU%d,%d;PD;" % stroke[0].start + "".join(element.hpgl() for element in stroke) + "PU;"

    def nest(self, count):
        columns = math.ceil(math.sqrt(count))
        strokes, parts = [], []
        for i in range(count):
            part_strokes, box, lines = self.part(CELL * (i % columns), CELL * (i // columns))
            strokes += part_strokes
            parts.append((box, lines))
        self.random.shuffle(strokes)
        return strokes, parts


def write_nest(folder, name, strokes, parts):
    with open("%s/%s.plt" % (folder, name), "w") as plot:
        plot.write("IN;\n")
        pen = None
        for stroke_pen, commands in strokes:
            if stroke_pen != pen:
                plot.write("SP%d;\n" % stroke_pen)
                pen = stroke_pen
            plot.write(commands + "\n")
        plot.write("PU;SP;\n")
    with open("%s/%s.parts" % (folder, name), "w") as table:
        table.write("# outline box in mm: x0 y0 x1 y1; lines\n")
        for box, lines in parts:
            table.write("%.3f %.3f %.3f %.3f %d\n" % (tuple(v / UNITS for v in box) + (lines,)))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    maker = NestMaker(SEED)
    for count in (10, 100):
        write_nest(sys.argv[1], "nest%d" % count, *maker.nest(count))


if __name__ == "__main__":
    main()
