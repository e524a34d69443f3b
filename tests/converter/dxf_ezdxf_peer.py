"""Drawings that ezdxf writes for the converter's DXF reader, and the polylines they should give.

Usage: dxf_ezdxf_peer.py write FOLDER     writes the drawings into FOLDER
       dxf_ezdxf_peer.py reference        prints the expected polylines (run once; the output is
                                          checked in as dxf_ezdxf_reference.txt)

The expected points come from ezdxf's own geometry: bulge_to_arc for bulged segments, the object
coordinate system for extrusion (0, 0, -1) and Insert.matrix44 for inserts, nested ones included. The
points are taken along those arcs at the converter's steps (6 degrees below a radius of 20, 3 below
200, 0.5 below 2000, else 0.1), the last one exactly at the end.

Table: "drawing NAME", then per polyline "line PEN COUNT" and COUNT lines "x y z".
"""
import math
import sys

import ezdxf
import ezdxf.units
from ezdxf.math import OCS, Vec3, bulge_to_arc

DOWN = (0, 0, -1)
TURN = 2 * math.pi


def step(radius):
    degrees = 6 if radius < 20 else 3 if radius < 200 else 0.5 if radius < 2000 else 0.1
    return degrees * math.pi / 180


def sweep_angles(sweep, radius):
    d = step(radius)
    angles = []
    t = 0.0
    while t < sweep - 0.25 * d:
        angles.append(t)
        t += d
    return angles + [sweep]


def arc(center, radius, start, sweep):
    return [Vec3(center) + Vec3(radius * math.cos(start + t), radius * math.sin(start + t), 0)
            for t in sweep_angles(sweep, radius)]


def bulged(p, q, bulge):
    """The points after p up to q of a bulged segment."""
    center, start, end, radius = bulge_to_arc(p, q, bulge)
    points = arc(center, radius, start, (end - start) % TURN)
    return points[1:] if bulge > 0 else list(reversed(points[:-1]))


def polyline(vertices, closed):
    points = []
    previous, bulge = (Vec3(vertices[-1][:2]), vertices[-1][2]) if closed else (Vec3(), 0)
    for x, y, b in vertices:
        q = Vec3(x, y, 0)
        if abs(bulge) < 0.001 or previous.isclose(q, abs_tol=1e-7):
            points.append(q)
        else:
            points += bulged(previous, q, bulge)
        previous, bulge = q, b
    return points + [points[0]] if closed else points


def down(points):
    return list(OCS(DOWN).points_to_wcs(points))


def degrees_arc(center, radius, start, end):
    start, end = math.radians(start), math.radians(end)
    return arc(center, radius, start, (end - start) % TURN)


class Drawing:
    def __init__(self, name, lunits=None, insunits=4):
        self.name = name
        self.doc = ezdxf.new("R2010")
        if lunits is None:
            del self.doc.header["$LUNITS"]
        self.doc.header["$INSUNITS"] = insunits
        # $LUNITS is how lengths are shown (2: decimal), never their unit: only $INSUNITS scales.
        self.factor = 1 if insunits in (0, 4) else ezdxf.units.conversion_factor(insunits, ezdxf.units.MM)
        self.msp = self.doc.modelspace()
        self.expected = []

    def expect(self, pen, points):
        self.expected.append((pen, [Vec3(p) * self.factor for p in points]))


def bulges():
    d = Drawing("bulges.dxf")
    shapes = [
        ([(0, 0, 0.5), (10, 0, -1), (10, 10, 2), (20, 15, -0.3), (25, 15, 0)], False, 1),
        ([(0, 0, 0), (30, 0, 0.4142), (30, 20, -0.2), (0, 20, 1)], True, 2),
        ([(0, 0, 0.0009), (500, 0, 0.25), (500, 300, 0)], False, 3),
    ]
    for vertices, closed, color in shapes:
        d.msp.add_lwpolyline(vertices, format="xyb", close=closed, dxfattribs={"color": color})
        d.expect(color, polyline(vertices, closed))
    old = [(0, 0, 0.5), (10, 0, 0), (10, 10, -1)]
    d.msp.add_polyline2d(old, format="xyb", close=True, dxfattribs={"color": 4})
    d.expect(4, polyline(old, True))
    mirrored = [(5, 5, 0.7), (15, 5, 0), (15, 12, -0.5)]
    d.msp.add_lwpolyline(mirrored, format="xyb", dxfattribs={"color": 5, "extrusion": DOWN})
    d.expect(5, down(polyline(mirrored, False)))
    return d


def arcs():
    d = Drawing("arcs.dxf")
    d.msp.add_arc((3, 4), 7, 350, 10, dxfattribs={"color": 1})
    d.expect(1, degrees_arc((3, 4), 7, 350, 10))
    d.msp.add_arc((0, 0), 150, 300, 30, dxfattribs={"color": 2})
    d.expect(2, degrees_arc((0, 0), 150, 300, 30))
    d.msp.add_arc((10, 20), 5, 350, 10, dxfattribs={"color": 3, "extrusion": DOWN})
    d.expect(3, down(degrees_arc((10, 20), 5, 350, 10)))
    d.msp.add_circle((10, 20), 25, dxfattribs={"color": 4, "extrusion": DOWN})
    d.expect(4, down(arc((10, 20), 25, 0, TURN)))
    return d


def inserts():
    d = Drawing("inserts.dxf")
    inner = d.doc.blocks.new("INNER", base_point=(1, 2, 0))
    inner.add_line((0, 0), (10, 0), dxfattribs={"color": 2})
    inner.add_lwpolyline([(0, 0, 1), (2, 0, 0)], format="xyb", dxfattribs={"color": 5})
    inner_shapes = [(2, [Vec3(0, 0, 0), Vec3(10, 0, 0)]), (5, polyline([(0, 0, 1), (2, 0, 0)], False))]
    outer = d.doc.blocks.new("OUTER")
    outer.add_circle((0, 0), 3, dxfattribs={"color": 1})
    nested = outer.add_blockref("INNER", (5, 5), dxfattribs={"xscale": 2, "yscale": 0.5, "rotation": 30})
    outer_shapes = [(1, arc((0, 0), 3, 0, TURN))]
    outer_shapes += [(pen, list(nested.matrix44().transform_vertices(points))) for pen, points in inner_shapes]

    def place(insert, shapes):
        for copy in insert.multi_insert() if insert.mcount > 1 else [insert]:
            for pen, points in shapes:
                d.expect(pen, copy.matrix44().transform_vertices(points))

    place(d.msp.add_blockref("OUTER", (100, 50), dxfattribs={"rotation": 90, "xscale": -1}), outer_shapes)
    place(d.msp.add_blockref("INNER", (0, 0), dxfattribs={
        "column_count": 2, "row_count": 3, "column_spacing": 12.5, "row_spacing": 7}), inner_shapes)
    place(d.msp.add_blockref("INNER", (30, 30), dxfattribs={"rotation": 45, "xscale": -1.5, "yscale": 2}),
          inner_shapes)
    return d


def units():
    drawings = []
    for name, lunits, insunits in [("decimal_metres.dxf", 2, 6), ("inches.dxf", None, 1), ("metres.dxf", None, 6)]:
        d = Drawing(name, lunits, insunits)
        d.msp.add_line((1, 1, 1), (2, 3, 0.5), dxfattribs={"color": 7})
        d.expect(7, [Vec3(1, 1, 1), Vec3(2, 3, 0.5)])
        drawings.append(d)
    return drawings


def drawings():
    # ezdxf's new drawings say $LUNITS 2 and $INSUNITS 6: "decimal_metres.dxf" keeps that header.
    return [bulges(), arcs(), inserts()] + units()


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "write":
        for d in drawings():
            d.doc.saveas(f"{sys.argv[2]}/{d.name}")
    elif len(sys.argv) == 2 and sys.argv[1] == "reference":
        for d in drawings():
            print(f"drawing {d.name}")
            for pen, points in d.expected:
                points = list(points)
                print(f"line {pen} {len(points)}")
                for p in points:
                    print(f"{p.x!r} {p.y!r} {p.z!r}")
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
