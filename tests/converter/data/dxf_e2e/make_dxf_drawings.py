"""Labelled parts drawn in DXF, for kelvane's end-to-end runs of its DXF road and for the sample run.

Usage: make_dxf_drawings.py TEST_FOLDER SAMPLE_FOLDER
       writes labelled_parts.dxf and labelled_parts.parts into TEST_FOLDER, labelled_plates.dxf into
       SAMPLE_FOLDER

The files come out the same on every run; they are checked in. The drawings are in inches ($INSUNITS 1,
no $LUNITS). Parts are outlines on layer OUTLINE
(bulged lightweight polylines and circles) with holes on layer HOLE and a TEXT label on layer TEXT:

- a rounded plate with a round hole and a slot, all bulged polylines but the hole;
- a disc with two round holes;
- a plate with a concave and a convex bulged side and a square hole, its label turned 90 degrees;
- a tab (a block with its own label) as an array of 2 rows and 3 columns, and once more turned by 30
  degrees and mirrored.

A .parts file holds one row per part: the outline's box in mm (x0 y0 x1 y1), from ezdxf's own bounding
boxes of the outlines (the arrays and inserts expanded by ezdxf).
"""
import sys

import ezdxf
from ezdxf import bbox

# Same header stamps and GUIDs on every run, so the checked-in files only change with the drawing.
ezdxf.options.write_fixed_meta_data_for_testing = True

MM_PER_INCH = 25.4
CORNER = 0.41421356237309503  # the bulge of a quarter circle: tan(90 / 4 degrees)
OUTLINE = {"layer": "OUTLINE", "color": 1}
HOLE = {"layer": "HOLE", "color": 2}
TEXT = {"layer": "TEXT", "color": 3}


def new_drawing():
    doc = ezdxf.new("R2000")
    del doc.header["$LUNITS"]
    doc.header["$INSUNITS"] = 1
    for name, color in (("OUTLINE", 1), ("HOLE", 2), ("TEXT", 3)):
        doc.layers.add(name, color=color)
    return doc


def label(space, text, at, height=0.15, rotation=0):
    space.add_text(text, dxfattribs=dict(TEXT, insert=at, height=height, rotation=rotation))


def rounded_plate(space, x0, y0, x1, y1, r):
    """A rectangle with corners of radius r: four straight sides, each followed by a quarter circle."""
    points = [(x0 + r, y0, 0), (x1 - r, y0, CORNER), (x1, y0 + r, 0), (x1, y1 - r, CORNER),
              (x1 - r, y1, 0), (x0 + r, y1, CORNER), (x0, y1 - r, 0), (x0, y0 + r, CORNER)]
    return space.add_lwpolyline(points, format="xyb", close=True, dxfattribs=OUTLINE)


def slot(space, x0, y0, x1, y1):
    """Two straight sides joined by half circles at the ends."""
    points = [(x0, y0, 0), (x1, y0, 1), (x1, y1, 0), (x0, y1, 1)]
    space.add_lwpolyline(points, format="xyb", close=True, dxfattribs=HOLE)


def draw_parts(space):
    """The plate, the disc and the bulged plate; their outlines."""
    outlines = [rounded_plate(space, 0.5, 0.5, 3.0, 2.0, 0.25)]
    space.add_circle((1.0, 1.25), 0.2, dxfattribs=HOLE)
    slot(space, 1.8, 0.9, 2.5, 1.2)
    label(space, "A1", (0.8, 1.6))

    outlines.append(space.add_circle((4.5, 1.25), 0.9, dxfattribs=OUTLINE))
    for x in (4.1, 4.9):
        space.add_circle((x, 1.25), 0.15, dxfattribs=HOLE)
    label(space, "B2", (4.3, 1.6))

    # The top bulges in (negative bulge, going left), the right side out.
    bulged = [(6.0, 0.5, 0), (7.5, 0.5, 0.4), (7.5, 2.0, -0.3), (6.0, 2.0, 0)]
    outlines.append(space.add_lwpolyline(bulged, format="xyb", close=True, dxfattribs=OUTLINE))
    square = [(6.3, 0.8), (6.7, 0.8), (6.7, 1.2), (6.3, 1.2)]
    space.add_lwpolyline(square, close=True, dxfattribs=HOLE)
    label(space, "C3", (7.3, 0.8), rotation=90)
    return outlines


def define_tab(doc):
    """A tab with a half-round top, a hole and its own label, based at its lower left corner."""
    block = doc.blocks.new("TAB")
    points = [(0, 0, 0), (1.2, 0, 0), (1.2, 0.6, 1), (0, 0.6, 0)]
    block.add_lwpolyline(points, format="xyb", close=True, dxfattribs=OUTLINE)
    block.add_circle((0.6, 0.6), 0.2, dxfattribs=HOLE)
    label(block, "T", (0.15, 0.1), height=0.12)


def insert_tabs(space):
    """A 2 x 3 array of tabs and one tab turned and mirrored; the inserts."""
    array = space.add_blockref("TAB", (0.5, 3.0))
    array.grid(size=(2, 3), spacing=(1.6, 1.6))
    mirrored = space.add_blockref("TAB", (7.0, 3.5), dxfattribs={"rotation": 30, "xscale": -1})
    return [array, mirrored]


def inserted_outlines(insert):
    """The outlines of every copy an insert (or array) makes, as ezdxf expands them."""
    return [entity for copy in insert.multi_insert() for entity in copy.virtual_entities()
            if entity.dxf.layer == "OUTLINE"]


def box_row(outline):
    box = bbox.extents([outline])
    return "%.3f %.3f %.3f %.3f\n" % tuple(v * MM_PER_INCH for v in (box.extmin.x, box.extmin.y,
                                                                     box.extmax.x, box.extmax.y))


def write_test_drawing(folder):
    doc = new_drawing()
    define_tab(doc)
    space = doc.modelspace()
    outlines = draw_parts(space)
    for insert in insert_tabs(space):
        outlines += inserted_outlines(insert)
    doc.saveas("%s/labelled_parts.dxf" % folder)
    with open("%s/labelled_parts.parts" % folder, "w") as table:
        table.write("# outline box in mm: x0 y0 x1 y1\n")
        table.writelines(box_row(outline) for outline in outlines)


def write_sample(folder):
    doc = new_drawing()
    define_tab(doc)
    space = doc.modelspace()
    draw_parts(space)
    space.add_blockref("TAB", (0.5, 3.0)).grid(size=(1, 3), spacing=(1.6, 1.6))
    doc.saveas("%s/labelled_plates.dxf" % folder)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    write_test_drawing(sys.argv[1])
    write_sample(sys.argv[2])


if __name__ == "__main__":
    main()
