"""Writes the real-drawing cases into this folder, with the figures an independent reading gives.

Usage: /usr/bin/python3 make_real_drawings.py (needs python3-ezdxf; run once, the output is checked in)

Each drawing holds one thing that real drawings do and the job readers once got wrong. DXF figures
are ezdxf's own reading: every model-space entity made a path (ezdxf.path.make_path), a spline its
construction tool, flattened to 0.0005 mm; spline shapes are flattened to 0.002 mm. HPGL figures are the pen-down geometry of the plot
as written here (plotter units of 0.0254 mm, the default resolution of 1000 per inch).

reference.txt: one line per drawing: its file, the length to cut in mm (or "error" when nothing is
to be cut) and the number of lines (or the reason the log must give). <file>.points: the reference
curve of each spline, one "x y" a line, curves separated by a blank line.
"""
import math
import os

import ezdxf
from ezdxf import path as dxfpath

ezdxf.options.write_fixed_meta_data_for_testing = True
HERE = os.path.dirname(os.path.abspath(__file__))
FLATTEN = 0.0005  # mm, for lengths
SHAPE_FLATTEN = 0.002  # mm, for the spline shapes kept
UNIT = 25.4 / 1000  # mm per plotter unit

rows = []


def flattened(entity, distance=FLATTEN):
    if entity.dxftype() == "SPLINE":  # a path holds a rational spline only approximately
        return list(entity.construction_tool().flattening(distance))
    return list(dxfpath.make_path(entity).flattening(distance))


def polyline_length(points):
    return sum(a.distance(b) for a, b in zip(points, points[1:]))


def model_length(doc):
    return sum(polyline_length(flattened(e)) for e in doc.modelspace())


def save_dxf(doc, name, text_edit=None):
    path = os.path.join(HERE, name)
    doc.saveas(path)
    if text_edit:
        with open(path, "rb") as f:
            data = f.read()
        with open(path, "wb") as f:
            f.write(text_edit(data))
    rows.append("%s %.4f %d" % (name, model_length(doc), len(doc.modelspace())))


def save_points(name, curves):
    with open(os.path.join(HERE, name + ".points"), "w") as f:
        f.write("\n\n".join("\n".join("%.6f %.6f" % (p.x, p.y) for p in curve) for curve in curves))
        f.write("\n")


def closed_32_points():
    # A closed outline of 32 points: its closing point was copied from memory that growing the
    # point buffer had just freed.
    doc = ezdxf.new("R2000")
    points = [(50 + 20 * math.cos(2 * math.pi * k / 32), 50 + 20 * math.sin(2 * math.pi * k / 32))
              for k in range(32)]
    doc.modelspace().add_lwpolyline(points, close=True)
    save_dxf(doc, "closed_32_points.dxf")


def spline_controls():
    # A rational cubic B-spline with uneven knots: its control polygon runs up to millimetres off
    # the curve.
    doc = ezdxf.new("R2000")
    controls = [(0, 20), (20, 60), (50, 10), (80, 70), (110, 20), (130, 50), (150, 30)]
    weights = [1, 2, 0.5, 1, 3, 1, 1]
    knots = [0, 0, 0, 0, 1, 3, 4, 7, 7, 7, 7]
    spline = doc.modelspace().add_rational_spline(controls, weights, degree=3, knots=knots)
    save_dxf(doc, "spline_controls.dxf")
    save_points("spline_controls.dxf", [flattened(spline, SHAPE_FLATTEN)])


def spline_fit_points():
    # Splines given by fit points alone (one with end tangents): written as control points only,
    # they vanished.
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    fits = [(0, 20), (30, 40), (60, 20), (90, 45), (120, 25)]
    plain = msp.add_spline(fits)
    tangents = msp.add_spline([(0, 80), (40, 110), (80, 80), (120, 100)])
    tangents.dxf.start_tangent = (0, 1, 0)
    tangents.dxf.end_tangent = (1, -1, 0)
    save_dxf(doc, "spline_fit_points.dxf")
    save_points("spline_fit_points.dxf", [flattened(plain, SHAPE_FLATTEN), flattened(tangents, SHAPE_FLATTEN)])


def solid_square():
    # A solid's outline runs 0-1-3-2; taken 0-1-2-3 the rectangle is a bow-tie.
    doc = ezdxf.new("R12")
    doc.modelspace().add_solid([(10, 10), (50, 10), (10, 40), (50, 40)])
    save_dxf(doc, "solid_rectangle.dxf")


def bytes_after_eof():
    # Transfers and old writers leave padding after the end: a DOS end-of-file mark and junk.
    doc = ezdxf.new("R12")
    doc.modelspace().add_line((0, 0), (80, 60))
    save_dxf(doc, "bytes_after_eof.dxf", lambda data: data + b"\x1a\r\n\x00\x00 trailing junk\r\n")


def comment_with_plot_letters():
    # A 999 comment full of what plots and programs begin with.
    doc = ezdxf.new("R12")
    doc.modelspace().add_circle((40, 40), 25)
    save_dxf(doc, "comment_with_plot_letters.dxf",
             lambda data: b"999\r\nPU AR IN SP G0 - exported for the plotter\r\n" + data)


def paper_space():
    # The sheet's frame and title lie in paper space, in paper coordinates; only model space is cut.
    doc = ezdxf.new("R2000")
    doc.modelspace().add_lwpolyline([(0, 0), (60, 0), (60, 40), (0, 40)], close=True)
    sheet = doc.layout("Layout1")
    sheet.add_lwpolyline([(0, 0), (420, 0), (420, 297), (0, 297)], close=True)
    sheet.add_line((300, 0), (300, 40))
    save_dxf(doc, "paper_space.dxf")


def paper_space_only():
    doc = ezdxf.new("R2000")
    doc.layout("Layout1").add_lwpolyline([(0, 0), (420, 0), (420, 297), (0, 297)], close=True)
    doc.saveas(os.path.join(HERE, "paper_space_only.dxf"))
    rows.append("paper_space_only.dxf error its entities lie in paper space, which is not cut (1 skipped)")


def save_plot(name, text, length_units, lines):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(text)
    rows.append("%s %.4f %d" % (name, length_units * UNIT, lines))


def pen_up_moves():
    # Coordinates after PU, in PA instructions of their own, only move the pen.
    save_plot("pen_up_moves.plt",
              b"IN;SP1;PU;PA1000,1000;PA4000,1000;PD;PA4000,3000;PU;PA0,0,8000,0;PD8000,2000;PU;\n",
              2000 + 2000, 2)


def labels():
    # Labels end at their terminator (ETX, or what DT names), which may come before the semicolon
    # of the next instruction or after semicolons of its own text.
    save_plot("labels.plt",
              b"IN;SP1;PU1000,1000;PD2000,1000;LBVOLTS\x03PU3000,3000;PD4000,4000;"
              b"DT*;PU5000,1000;PD6000,1000;LBA;B*PU7000,3000;PD7000,4000;PU;\n",
              1000 + math.hypot(1000, 1000) + 1000 + 1000, 4)


def encode_pe(value):
    # HP-GL/2 polyline encoding, 7-bit mode: sign in the lowest bit, five bits a character.
    n = 2 * abs(value) + (value < 0)
    out = b""
    while n >= 32:
        out += bytes([63 + (n & 31)])
        n >>= 5
    return out + bytes([95 + n])


def polyline_encoded():
    # HP-GL/2 in polyline encoding: a pen-up move, then a square drawn with relative pairs.
    moves = [(4000, 0), (0, 4000), (-4000, 0), (0, -4000)]
    body = b"<=" + encode_pe(1000) + encode_pe(1000) + b"".join(encode_pe(x) + encode_pe(y) for x, y in moves)
    with open(os.path.join(HERE, "polyline_encoded.plt"), "wb") as f:
        f.write(b"\x1bE\x1b%0BINSP1;PE7" + body + b";SP0;\x1b%0A\x1bE")
    rows.append("polyline_encoded.plt error HPGL/2 polyline encoding (PE) is not read")


def main():
    closed_32_points()
    spline_controls()
    spline_fit_points()
    solid_square()
    bytes_after_eof()
    comment_with_plot_letters()
    paper_space()
    paper_space_only()
    pen_up_moves()
    labels()
    polyline_encoded()
    with open(os.path.join(HERE, "reference.txt"), "w") as f:
        f.write("# file, length to cut in mm and lines; or file, error and the reason the log gives\n")
        f.write("\n".join(rows) + "\n")


main()
