// The part record: construction, copies and twins, the operations handed to the scaled parts, and
// the searches over them.
#include "converter/model/vbase_part.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "converter/model/list_walk.h"
#include "converter/model/model_classes.h"
#include "converter/model/model_support.h"
#include "converter/model/vbase_scaled_part.h"
#include "geometry/angles.h"
#include "geometry/tolerance.h"

namespace {

// Each part deletes its own rotation entries, so a copy must never share them. A missing entry
// stays missing.
point3d* copyOf(const point3d* entry) {
    return entry ? new point3d(*entry) : nullptr;
}

// The sum of the coordinate differences, not the straight distance: from the origin to (1, -2, 0)
// it is 3. That is enough here, where it only tells whether two points practically coincide.
double manhattan(const point3d& a, const point3d& b) {
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z);
}

}  // namespace

VBasePart::VBasePart(VBaseModel* owner) : model(owner) {}

VBasePart::~VBasePart() {
    while (scaled_parts.first) {
        delete scaled_parts.remove_node(scaled_parts.first);
    }
    free(name);
    free(type);
    delete rotation[0];
    delete rotation[1];
    free(custom);
    free(custom2);
    // The twin would otherwise keep naming freed memory.
    if (twin && twin->twin == this) {
        // Cleared only when the link leads back here: copyFrom copies twin one way, so a part can
        // name a twin that is paired with another part.
        twin->twin = nullptr;
    }
}

storable* VBasePart::create() {
    return new VBasePart;
}

storable* VPart::create() {
    return new VPart;
}

const storable_class& VBasePart::get_class() const {
    return modelClassRecords().basepart;
}

const storable_class& VPart::get_class() const {
    return modelClassRecords().part;
}

VBasePart* VBasePart::copyFrom(const VBasePart& other) {
    replaceOwnedText(name, other.name);
    replaceOwnedText(type, other.type);
    replaceOwnedText(custom, other.custom);
    replaceOwnedText(custom2, other.custom2);
    mult = other.mult;
    parity = other.parity;
    mirrored = other.mirrored;
    base_size = other.base_size;
    model = other.model;
    // Copied one way only; other's twin still points to other. fillMirroredTwin sets both
    // directions after this copy.
    twin = other.twin;
    sp_layer = other.sp_layer;
    has_rotation = other.has_rotation;
    nest_aux = other.nest_aux;
    nest_group = other.nest_group;
    nesting_margin = other.nesting_margin;
    pattern_align = other.pattern_align;
    spare_value = other.spare_value;
    geom_hint = other.geom_hint;
    for (int i = 0; i < 2; ++i) {
        // The old entry goes first, then other's is duplicated, so an entry missing in other ends
        // up missing here too.
        delete rotation[i];
        rotation[i] = copyOf(other.rotation[i]);
    }
    return this;
}

VBasePart* VBasePart::fillMirroredTwin(VBasePart* twinPart) {
    twinPart->copyFrom(*this);
    // Flipped rather than set, so the twin of a mirrored part is unmirrored again.
    twinPart->mirrored = mirrored == 0 ? 1 : 0;
    for (point3d* entry : twinPart->rotation) {
        if (entry) {
            // Negating x mirrors either form of entry: the direction (1, 2) becomes (-1, 2), and
            // the angle 30 becomes -30, which without sense is the same line as 150.
            entry->x = -entry->x;
        }
    }
    // Must follow copyFrom, which has just overwritten twinPart's link with this part's former
    // twin.
    twin = twinPart;
    twinPart->twin = this;
    return twinPart;
}

VPart* VPart::makeMirroredTwin(VBasePart& source) {
    auto* mirroredPart = new VPart;
    // Has to come before the loop: a scaled part is mirrored only if its parent already has a
    // twin, and this call makes that link.
    source.fillMirroredTwin(mirroredPart);
    forEachFromCursor(source.scaled_parts, [&](VBaseScaledPart* scaled) {
        mirroredPart->scaled_parts.append(scaled->makeMirroredTwin());
    });
    return mirroredPart;
}

// Trailing blanks are cut back to the second character at most, so a name is never cut to nothing
// by this step; a text of blanks only has already lost them as leading blanks.
void VBasePart::setName(const char* text) {
    free(name);
    name = nullptr;
    if (!text) {
        return;
    }
    // The cast is needed because isspace is undefined for negative values, which a plain char can
    // give for letters outside ASCII.
    while (isspace(static_cast<unsigned char>(*text))) {
        ++text;
    }
    name = strdup(text);
    for (size_t end = strlen(name); end > 1 && isspace(static_cast<unsigned char>(name[end - 1])); --end) {
        name[end - 1] = '\0';
    }
}

void VBasePart::setType(const char* text) {
    replaceOwnedText(type, text);
}

point3d* VBasePart::setRotation(const point3d& point, int index) {
    delete rotation[index];
    // A point within kShortestLength of the origin gives no direction, so it empties the slot
    // instead of being stored.
    rotation[index] = manhattan(point, point3d{}) < kShortestLength ? nullptr : new point3d(point);
    // Worked out from both slots, so emptying one leaves the flag set while the other still holds
    // an entry.
    has_rotation = rotation[0] || rotation[1];
    return rotation[index];
}

void VBasePart::center() {
    forEachFromCursor(scaled_parts, [](VBaseScaledPart* scaled) { scaled->center(); });
}

void VBasePart::scale(double factor) {
    forEachFromCursor(scaled_parts, [&](VBaseScaledPart* scaled) { scaled->scale(factor); });
}

void VBasePart::applyOffset(double distance, bool squareCorners) {
    forEachFromCursor(scaled_parts,
                      [&](VBaseScaledPart* scaled) { scaled->applyOffset(distance, squareCorners); });
}

void VBasePart::applyOffsetRecord(void* offsetRecord) {
    forEachFromCursor(scaled_parts,
                      [&](VBaseScaledPart* scaled) { scaled->applyOffsetRecord(offsetRecord); });
}

void VBasePart::filterLines(double spikeTolerance, double minLength) {
    forEachFromCursor(scaled_parts,
                      [&](VBaseScaledPart* scaled) { scaled->filterLines(spikeTolerance, minLength); });
}

void VBasePart::rotate(double radians) {
    const double degrees = radians * kDegreesPerRadian;
    // Adding 0.5 before floor rounds to the nearest whole degree, halves upwards: 28.65 gives 29
    // and -2.5 gives -2. Only the rotation entries take this rounded turn.
    const double whole = std::floor(degrees + 0.5);
    for (point3d* entry : rotation) {
        if (entry) {
            entry->x += whole;
        }
    }
    forEachFromCursor(scaled_parts, [&](VBaseScaledPart* scaled) {
        // The scaled parts take the exact turn, in degrees although this method is given radians.
        // For 0.5 radians they turn by about 28.65 while the entries gain 29.
        scaled->rotate(degrees);
        scaled->rotation_angle += degrees;
    });
}

VBaseScaledPart* VBasePart::findScaledPartBySize(double size) {
    // Also protects the last line, which reads the first node without a check.
    if (scaled_parts.count == 0) {
        return nullptr;
    }
    // Builds the test for one size. Sizes are compared exactly, so a value that has been through
    // arithmetic may miss its variant.
    auto ofSize = [](double wanted) {
        return [wanted](const VBaseScaledPart* scaled) { return scaled->size == wanted; };
    };
    if (VBaseScaledPart* found = findFromCursor(scaled_parts, ofSize(size))) {
        return found;
    }
    // Only -1 may fall back on another variant. A variant whose own size is -1 has already been
    // found by the first search.
    if (size != -1) {
        return nullptr;
    }
    if (VBaseScaledPart* found = findFromCursor(scaled_parts, ofSize(base_size))) {
        return found;
    }
    // Takes the first variant directly, without moving the cursor to it.
    return scaled_parts.data_of(scaled_parts.first);
}

std::pair<point3d, point3d> VBasePart::largestScaledExtents() {
    // A box with practically no extent counts as not yet measured.
    if (manhattan(extents_min, extents_max) >= kShortestLength) {
        return {extents_min, extents_max};
    }
    // Kept outside the loop because getExtents leaves them alone for a variant without outer
    // contours. Such a variant repeats the area before it, which cannot exceed best, so it never
    // wins.
    point3d min, max;
    double best = 0;
    forEachFromCursor(scaled_parts, [&](VBaseScaledPart* scaled) {
        scaled->getExtents(min, max, 0);
        const double area = (max.y - min.y) * (max.x - min.x);
        // Strictly greater, so the first of equally large variants is kept and one without area is
        // never taken. If none has any, the box stays degenerate and the next call measures again.
        if (area > best) {
            extents_min = min;
            extents_max = max;
            best = area;
        }
    });
    return {extents_min, extents_max};
}
