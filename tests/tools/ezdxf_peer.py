"""Checks dxf2xml against drawings that ezdxf writes.

Usage: ezdxf_peer.py DXF2XML VERSION FOLDER

Writes a drawing of every entity kind the DXF readers take apart (those the DXF version has), with
nested blocks, layers, units, extrusion (0, 0, -1) and non-ASCII text, converts it with dxf2xml, and
checks that xmllint accepts the document and that every element and attribute says what ezdxf reads
back from the drawing. Prints each difference and exits with status 1 when there is any.
"""
import math
import re
import subprocess
import sys
import xml.parsers.expat

import ezdxf

PREFIX = "dxf:"
MODERN = "R2000"
DOWN = (0, 0, -1)
LONG_TEXT = "Größe " * 60 + "Ω end"  # more than 250 characters: MTEXT stores it in chunks

problems = []


# "\\U+XXXX" as its character: ezdxf writes lower-case hex digits but decodes only upper case.
def decode_dxf_unicode(text):
    return re.sub(r"\\U\+([0-9A-Fa-f]{4})", lambda match: chr(int(match.group(1), 16)), text)


def build_drawing(version):
    doc = ezdxf.new(version)
    doc.header["$INSUNITS"] = 1
    doc.layers.new("CUT", dxfattribs={"color": 1})
    doc.layers.new("MARK", dxfattribs={"color": 3}).off()
    doc.layers.new("Ébauche", dxfattribs={"color": 5})

    inner = doc.blocks.new("INNER", base_point=(1, 2, 0))
    inner.add_line((0, 0), (10, 0), dxfattribs={"color": 2})
    inner.add_attdef("TAG", (0, 5), dxfattribs={"height": 1})
    outer = doc.blocks.new("OUTER")
    outer.add_circle((0, 0), 3, dxfattribs={"layer": "CUT"})
    outer.add_blockref("INNER", (5, 5), dxfattribs={"xscale": 2, "yscale": 0.5, "rotation": 30})

    msp = doc.modelspace()
    msp.add_line((0, 0, 0), (100.125, 50.0625, 1e-7), dxfattribs={"color": 1, "layer": "CUT"})
    msp.add_point((1 / 3, 2 / 3, 0), dxfattribs={"color": 0})
    msp.add_circle((10, 20), 5.5, dxfattribs={"color": 256})
    msp.add_circle((10, 20), 2, dxfattribs={"extrusion": DOWN, "layer": "MARK"})
    msp.add_arc((0, 0), 7, 350, 10, dxfattribs={"extrusion": DOWN})
    msp.add_polyline2d([(0, 0, 0.5), (10, 0, 0), (10, 10, -1)], format="xyb", close=True)
    msp.add_polyline3d([(0, 0, 0), (1, 2, 3), (4, 5, 6)])
    msp.add_3dface([(0, 0, 0), (1, 0, 0), (1, 1, 1), (0, 1, 1)])
    msp.add_solid([(0, 0), (5, 0), (0, 5)])
    msp.add_blockref("OUTER", (100, 50), dxfattribs={"rotation": 90, "xscale": -1})
    msp.add_blockref("INNER", (0, 0), dxfattribs={
        "column_count": 2, "row_count": 3, "column_spacing": 12.5, "row_spacing": 7})
    tagged = msp.add_blockref("INNER", (30, 30))
    tagged.add_attrib("TAG", "Ä1", (30, 35))
    msp.add_text("Grüße Ω", dxfattribs={"height": 2.5, "rotation": 15, "insert": (3, 4)})
    if version == MODERN:
        msp.add_lwpolyline([(0, 0, 0), (2, 0, 1), (2, 2, -0.25)], format="xyb", close=True,
                           dxfattribs={"elevation": 2.5, "extrusion": DOWN})
        msp.add_ellipse((5, 5), (20, 0, 0), 0.5, 0.25, math.pi)
        msp.add_open_spline([(0, 0), (1, 2), (3, 2), (4, 0), (6, 1)])
        msp.add_rational_spline([(0, 0), (1, 2), (3, 2), (4, 0)], [1, 2, 0.5, 1])
        fitted = msp.add_spline([(0, 0), (2, 1), (4, 0), (6, 2)])
        fitted.dxf.start_tangent = (1, 1, 0)
        fitted.dxf.end_tangent = (1, -1, 0)
        msp.add_xline((1, 1), (1, 0, 0))
        msp.add_ray((2, 2), (0, 1, 0))
        msp.add_mtext(LONG_TEXT, dxfattribs={"char_height": 3, "insert": (8, 9), "text_direction": (0, 1, 0)})
        msp.add_mtext("Zürich", dxfattribs={"char_height": 1, "rotation": 45})
        hatch = msp.add_hatch(color=4)
        hatch.paths.add_polyline_path([(0, 0), (1, 0), (1, 1)], is_closed=True)
    return doc


class Element:
    def __init__(self, name, attributes):
        self.name = name
        self.attributes = attributes
        self.children = []


def parse_document(path):
    """The document as a tree of raw names: "dxf:3dface" is no namespace-valid name."""
    root = Element("", {})
    stack = [root]
    parser = xml.parsers.expat.ParserCreate()

    def start(name, attributes):
        element = Element(name, attributes)
        stack[-1].children.append(element)
        stack.append(element)

    parser.StartElementHandler = start
    parser.EndElementHandler = lambda name: stack.pop()
    with open(path, "rb") as file:
        parser.ParseFile(file)
    return root.children[0]


def check_xmllint(path):
    run = subprocess.run(["xmllint", "--noout", path], capture_output=True, text=True)
    if run.returncode != 0:
        problems.append(f"xmllint exit status {run.returncode}: {run.stderr}")
    for line in run.stderr.splitlines():
        if "error" in line and "Failed to parse QName 'dxf:'" not in line:
            problems.append(f"xmllint: {line}")


def xyz(names, point):
    return dict(zip(names, point))


def expected_attributes(entity):
    """Attribute name -> value ezdxf reads back, for what the filter writes of this entity."""
    dxf = entity.dxf
    kind = entity.dxftype()
    values = {"layer": dxf.layer}
    if dxf.hasattr("color"):
        values["color"] = dxf.color
    if dxf.hasattr("paperspace"):
        values["paper-space"] = dxf.paperspace
    if dxf.hasattr("extrusion"):
        values.update(xyz(("normal-x", "normal-y", "normal-z"), dxf.extrusion))
    centre = ("center-x", "center-y", "center-z")
    point = ("x", "y", "z")
    if kind == "LINE":
        values.update(xyz(point, dxf.start), **xyz(("x1", "y1", "z1"), dxf.end))
    elif kind == "POINT":
        values.update(xyz(point, dxf.location))
    elif kind in ("CIRCLE", "ARC"):
        values.update(xyz(centre, dxf.center), radius=dxf.radius)
        if kind == "ARC":
            values.update({"start-angle": dxf.start_angle, "end-angle": dxf.end_angle})
    elif kind == "ELLIPSE":
        values.update(xyz(centre, dxf.center), **xyz(("major-axis-dx", "major-axis-dy", "major-axis-dz"),
                                                     dxf.major_axis))
        values.update({"axis-ratio": dxf.ratio, "start-angle": dxf.start_param, "end-angle": dxf.end_param})
    elif kind in ("LWPOLYLINE", "POLYLINE"):
        values["flags"] = dxf.flags
    elif kind == "SPLINE":
        values.update({"control-count": len(entity.control_points), "flags": dxf.flags, "degree": dxf.degree})
        for end in ("start", "end"):
            if dxf.hasattr(f"{end}_tangent"):
                values.update(xyz((f"{end}-tangent-x", f"{end}-tangent-y", f"{end}-tangent-z"),
                                  dxf.get(f"{end}_tangent")))
    elif kind in ("3DFACE", "SOLID"):
        for corner, suffix in enumerate(("", "1", "2", "3")):
            values.update(xyz(("x" + suffix, "y" + suffix, "z" + suffix), dxf.get(f"vtx{corner}")))
    elif kind in ("XLINE", "RAY"):
        values.update(xyz(point, dxf.start), **xyz(("direction-x", "direction-y", "direction-z"),
                                                   dxf.unit_vector))
    elif kind == "INSERT":
        values.update(xyz(point, dxf.insert))
        values.update({"block-name": dxf.name, "scale-x": dxf.xscale, "scale-y": dxf.yscale,
                       "scale-z": dxf.zscale, "rotation": dxf.rotation, "columns": dxf.column_count,
                       "rows": dxf.row_count, "column-spacing": dxf.column_spacing,
                       "row-spacing": dxf.row_spacing})
    elif kind == "TEXT":
        values.update(xyz(point, dxf.insert), string=decode_dxf_unicode(dxf.text), height=dxf.height,
                      rotation=dxf.rotation)
    elif kind == "MTEXT":
        values.update(xyz(point, dxf.insert), string=decode_dxf_unicode(entity.text), height=dxf.char_height,
                      rotation=entity.get_rotation())
    return values


def expected_children(entity):
    """(element name, attribute name -> value) of each child the filter writes, in order."""
    kind = entity.dxftype()
    vertex = ("x", "y", "z", "bulge")
    if kind == "LWPOLYLINE":
        return [("vertex", dict(zip(vertex, (x, y, entity.dxf.elevation, b))))
                for x, y, b in entity.get_points("xyb")]
    if kind == "POLYLINE":
        return [("vertex", dict(zip(vertex, (*v.dxf.location, v.dxf.bulge)))) for v in entity.vertices]
    if kind == "SPLINE":
        weights = list(entity.weights)
        controls = [("control", xyz(("x", "y", "z"), p)) for p in entity.control_points]
        for (name, values), weight in zip(controls, weights):
            values["weight"] = weight
        return (controls + [("knot", {"value": k}) for k in entity.knots] +
                [("fit", xyz(("x", "y", "z"), p)) for p in entity.fit_points])
    return []


def same(written, expected):
    if isinstance(expected, str):
        return written == expected
    return abs(float(written) - float(expected)) <= 1e-9


def compare(where, element, expected):
    for name, value in element.attributes.items():
        if name not in expected:
            problems.append(f"{where}: unexpected attribute {name}={value!r}")
        elif not same(value, expected[name]):
            problems.append(f"{where}: {name}={value!r}, ezdxf reads {expected[name]!r}")


def compare_entity(where, element, entity):
    if element.name != PREFIX + entity.dxftype().lower():
        problems.append(f"{where}: element {element.name} for a {entity.dxftype()}")
        return
    compare(where, element, expected_attributes(entity))
    # Written exactly when the drawing gives them.
    for name, source in (("color", "color"), ("normal-x", "extrusion")):
        if entity.dxf.hasattr(source) != (name in element.attributes):
            problems.append(f"{where}: {name} written: {name in element.attributes}, in the drawing: "
                            f"{entity.dxf.hasattr(source)}")
    children = expected_children(entity)
    if len(element.children) != len(children):
        problems.append(f"{where}: {len(element.children)} children, ezdxf reads {len(children)}")
    for index, (child, (child_name, values)) in enumerate(zip(element.children, children)):
        if child.name != PREFIX + child_name:
            problems.append(f"{where}: child {child.name}, expected {child_name}")
        compare(f"{where} {child_name} {index}", child, values)


def compare_entities(where, elements, entities):
    entities = list(entities)
    if len(elements) != len(entities):
        problems.append(f"{where}: {len(elements)} entities written, ezdxf reads {len(entities)}")
    for index, (element, entity) in enumerate(zip(elements, entities)):
        compare_entity(f"{where} #{index}", element, entity)


def sections_of(root):
    return {section.attributes["name"]: section for section in root.children}


def check_document(root, doc):
    if root.name != PREFIX + "file" or root.attributes.get("xmlns:dxf") != "urn:qorcontrol:dxf":
        problems.append(f"root {root.name} {root.attributes}")
    sections = sections_of(root)
    compare_entities("entities", sections["entities"].children, doc.modelspace())

    header = {v.attributes["name"]: int(v.attributes["flags"]) for v in sections["header"].children}
    for name in ("$INSUNITS", "$LUNITS"):
        if header.get(name) != doc.header.get(name):
            problems.append(f"header {name}: {header.get(name)}, ezdxf reads {doc.header.get(name)}")

    tables = [t for t in sections["tables"].children if t.attributes["name"] == "layer"]
    layers = {layer.attributes["name"]: layer for layer in tables[0].children}
    for layer in doc.layers:
        written = layers.get(layer.dxf.name)
        if written is None or int(written.attributes["color"]) != layer.dxf.color:
            problems.append(f"layer {layer.dxf.name}: written {written and written.attributes}")

    blocks = {b.attributes["block-name"]: b for b in sections["blocks"].children}
    for block in doc.blocks:
        if block.name.startswith("*"):  # model and paper space: their entities lie in the entities section
            continue
        written = blocks.get(block.name)
        if written is None:
            problems.append(f"block {block.name} missing")
            continue
        base = block.block.dxf.base_point
        compare(f"block {block.name}", written,
                {"block-name": block.name, **xyz(("base-x", "base-y", "base-z"), base)})
        compare_entities(f"block {block.name}", written.children, block)


def main():
    dxf2xml, version, folder = sys.argv[1:4]
    drawing = f"{folder}/drawing {version}.dxf"
    document = f"{folder}/drawing {version}.xml"
    build_drawing(version).saveas(drawing)
    run = subprocess.run([dxf2xml, drawing, document], capture_output=True, text=True)
    if run.returncode != 0 or run.stderr:
        print(f"dxf2xml exit status {run.returncode}: {run.stderr}")
        return 1
    check_xmllint(document)
    check_document(parse_document(document), ezdxf.readfile(drawing))
    print("\n".join(problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
