// The stored form of a scaled part, its normalisation after a load, and its mirrored twin.
#include <cstdio>
#include <cstdlib>

#include "converter/model/list_walk.h"
#include "converter/model/model_support.h"
#include "converter/model/vbase_part.h"
#include "converter/model/vbase_scaled_part.h"
#include "converter/polyline/convex_hull.h"
#include "converter/polyline/stored_records.h"

namespace {

constexpr int kAreaQuantiles = 6;
constexpr int kLastPen = 255;
// Lines lie at this height less their layer number.
constexpr double kLayerZeroHeight = 70.0;
// Where a generated outline is drawn.
constexpr uint32_t kOutlineLayer = 5;

// Written and never read, so files keep the form they always had. The converter never seeds the
// generator.
double entropyFactor() {
    // The remainder runs from 0 to 32767, so the factor lies between 0 and 1, both included.
    return (rand() % 32768) / 32767.0;
}

point3d mirroredInX(const point3d& p) {
    return {-p.x, p.y, 0};
}

}  // namespace

std::unique_ptr<storable_attr_list> VBaseScaledPart::write_attributes() const {
    auto attributes = std::make_unique<storable_attr_list>();
    attributes->add_double("size", size);
    attributes->add_int("nlines", lines.count);
    attributes->add_pointer("parent", parent);
    attributes->add_int("gradingsystem", ident.gradingsystem);
    // Measures and caches the area if that has not happened yet. The reader takes no area from the
    // file, so a loaded part measures its own.
    attributes->add_double("area", getArea());
    for (int i = 0; i < kAreaQuantiles; ++i) {
        attributes->add_double("area_q", 0, i);
    }
    // The pen number serves as the record's index, and pens that draw nothing are left out. Lines
    // without a pen are not reported.
    for (int pen = 1; pen <= kLastPen; ++pen) {
        const double perimeter = perimeterOfPen(pen);
        if (perimeter != 0) {
            attributes->add_double("perim_t", perimeter, pen);
        }
    }
    attributes->add_double("entropy_f", entropyFactor());
    // Writing leaves the cursor on the first line, as readers of this list have always found it.
    const_cast<col_list<VPolyline>&>(lines).current = lines.first;
    const col_list_node* node = lines.first;
    for (int i = 0; i < lines.count; ++i, node = node->next) {
        attributes->add_pointer("line", lines.data_of(node), i);
    }
    attributes->add_int("mat_type_id", mat_type_id);
    return attributes;
}

// Only the "line" records the file holds are visited, whatever count "nlines" claims.
void VBaseScaledPart::read_attributes(storable_attr_list& attributes) {
    attributes.get_double("size", &size);
    int count = 0;
    attributes.get_int("nlines", &count);
    storable* stored_parent = nullptr;
    if (attributes.get_pointer("parent", &stored_parent)) {
        // Until pointers are resolved, the value read stands for a stored id and not for an
        // object, so only the id is kept for resolve_pointers.
        stored_parent_id_ = storable::id_held_in(stored_parent);
    }
    attributes.get_int("gradingsystem", &ident.gradingsystem);
    // Takes the read's offset off again to get the id used in the file: 1005 with an offset of
    // 1000 gives 5. The wrapping addition keeps extreme ids from overflowing a signed int.
    ident.id = storable::wrapping_add(id, -g_storable_id_offset);
    cnvReadStoredElements(attributes, "line", count, [&](int i) {
        storable* line = nullptr;
        attributes.get_pointer("line", &line, i);
        stored_line_ids_.push_back(storable::id_held_in(line));
    });
    attributes.get_int("mat_type_id", &mat_type_id);
}

// Turns the ids kept by read_attributes into links. An id of 0 means no parent was stored. The
// kept ids are cleared, so a second call does not append the lines again.
void VBaseScaledPart::resolve_pointers() {
    if (stored_parent_id_ != 0) {
        parent = resolveStoredAs<VBasePart>(stored_parent_id_);
        if (!parent) {
            fprintf(stderr, "FAILED restore connection to parent!\n");
        }
        stored_parent_id_ = 0;
    }
    // Lines are appended in file order; an id that leads to no line is skipped with a message and
    // the rest still load.
    for (int stored : stored_line_ids_) {
        if (VPolyline* line = resolveStoredAs<VPolyline>(stored)) {
            lines.append(line);
        } else {
            fprintf(stderr, "FAILED restore connection to line!\n");
        }
    }
    stored_line_ids_.clear();
    lines.current = lines.first;
}

// Needs resolved pointers, since the lines, the part name and the mirroring all come through them.
// Leaves the part centred, with its lines sorted from largest to smallest.
void VBaseScaledPart::normaliseAfterLoad(bool placeOnLayers) {
    if (parent) {
        ident.mirrored = parent->mirrored;
    }
    if (placeOnLayers) {
        forEachFromCursor(lines, [](VPolyline* line) {
            // Layer 5 is placed at height 65.
            line->setZ(kLayerZeroHeight - static_cast<double>(line->layer & polyline_layer::number));
        });
    }
    center();
    lines.sort(&compareLinesByArea);
    if (parent) {
        ident.setPartName(parent->name);
        ident.mirrored = parent->mirrored;
    }
}

void VBaseScaledPart::after_load() {
    normaliseAfterLoad(true);
    if (parent && parent->pattern_align) {
        // Searched after centring, so the point taken is already in the part's final position. The
        // search leaves the cursor on the line it finds.
        const VPolyline* anchor =
            findFromCursor(lines, [](const VPolyline* line) { return line->hasFlag(polyline_flag::anchor); });
        if (anchor && anchor->npts > 0) {
            anchor_point = anchor->points[0];
        }
    }
    ident.size = size;
}

void VScaledPart::after_load() {
    normaliseAfterLoad(false);
    ident.size = size;
    // Makes sure the part ends up with an out line: the largest line is flagged if there is one
    // with an area, otherwise an outline is generated from the lines.
    if (VPolyline* largest = getOutline()) {
        largest->flags |= polyline_flag::out;
        return;
    }
    std::unique_ptr<VPolyline> hull = cnvListConvexHull(lines);
    if (!hull) {
        // Without a hull, the box of the out lines serves as the outline. For a box from (0, 0) to
        // (4, 2) the corners run (0, 0), (0, 2), (4, 2), (4, 0).
        point3d min, max;
        getExtents(min, max, 0);
        const point3d corners[] = {min, {min.x, max.y, 0}, max, {max.x, min.y, 0}};
        hull = std::make_unique<VPolyline>(corners, 4);
        hull->flags |= polyline_flag::closed;
    }
    // Swaps only the pen and layer number bits and keeps the other bits of both fields, so the
    // generated line has no pen.
    hull->flags = (hull->flags & ~polyline_flag::pen) | polyline_flag::out;
    hull->layer = (hull->layer & ~polyline_layer::number) | kOutlineLayer;
    // Taken before release, after which hull would hold null.
    outline = hull.get();
    lines.append(hull.release());
}

// A source without a parent, or whose parent has no twin yet, gives a target without a parent,
// unmirrored, instead of reading through a missing part.
VBaseScaledPart* VBaseScaledPart::mirrorInto(VBaseScaledPart* target) {
    target->parent = parent ? parent->twin : nullptr;
    target->size = size;
    target->ident = ident;
    // The ident copied above carries the source's mirroring, so it is set again from the target's
    // own parent.
    target->ident.mirrored = target->parent ? target->parent->mirrored : 0;
    // An outline kept here could name a line of the source; the target finds its own among the
    // copies.
    target->outline = nullptr;
    // Mirroring leaves absolute areas unchanged, so the measured value can be carried over.
    target->area = area;
    target->tally = tally;
    target->spare_code = spare_code;
    target->spare_byte = spare_byte;
    target->spare_int = spare_int;
    target->spare_i32 = spare_i32;
    target->spare_i16 = spare_i16;
    target->spare_u8 = spare_u8;
    forEachFromCursor(lines, [&](VPolyline* line) {
        auto* copy = new VPolyline(*line);
        // Mirroring reverses a line's direction and with it the sign of its area, so the copied
        // value no longer fits.
        copy->area = 0;
        for (int i = 0; i < copy->npts; ++i) {
            copy->points[i].x = -copy->points[i].x;
        }
        copy->after_load();
        target->lines.append(copy);
    });
    target->after_load();
    // The load step can flag or add an out line after its own centring, which changes the box, so
    // the part is centred once more.
    target->center();
    target->twin = this;
    // Set last, because each centring shifts the anchor point and the load step may replace it.
    // The values are the source's with x negated: (3, 4) becomes (-3, 4).
    target->anchor_point = mirroredInX(anchor_point);
    target->anchor_axis1 = mirroredInX(anchor_axis1);
    target->anchor_axis2 = mirroredInX(anchor_axis2);
    twin = target;
    return target;
}

// Returns a new part that the caller receives as a bare pointer; it and this part name each other
// as twin.
VScaledPart* VBaseScaledPart::makeMirroredTwin() {
    auto* mirrored = new VScaledPart;
    mirrorInto(mirrored);
    mirrored->after_load();
    return mirrored;
}
