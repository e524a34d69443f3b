// The stored form of a part: its attributes in their order, the rules that turn the stored
// rotation attributes into entries, and the two forms of the entries.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "converter/model/model_support.h"
#include "converter/model/vbase_part.h"
#include "converter/model/vbase_scaled_part.h"
#include "converter/polyline/stored_records.h"
#include "geometry/angles.h"
#include "geometry/tolerance.h"

namespace {

// Directions closer than this (radians, about 3 degrees) run along the same line.
constexpr double kSameLine = 0.05236;
// A tolerance of exactly this many degrees in a file means the part may turn freely.
constexpr double kAnyTurn = 90;
// sp_layer is stored shifted by this.
constexpr int kLayerShift = 32;

bool nearOrigin(const point3d& p) {
    return std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z) < kShortestLength;
}

bool noDirection(const point3d& p) {
    return nearOrigin(p) || std::hypot(p.x, p.y) < kShortestLength;
}

// The direction's angle folded into [0, pi]: a direction and its opposite are one line.
double foldedAngle(const point3d& p) {
    const double angle = std::atan2(p.y, p.x);
    return angle < 0 ? angle + kPi : angle;
}

bool alongOneLine(const point3d& a, const point3d& b) {
    const bool bothFlat =
        std::fabs(a.y) < kShortestLength && std::fabs(b.y) < kShortestLength && a.x != 0 && b.x != 0;
    return bothFlat || std::fabs(foldedAngle(a) - foldedAngle(b)) < kSameLine;
}

// A copy of the stored text, or null when the attribute is absent.
char* storedText(storable_attr_list& attributes, const char* key) {
    const char* text = nullptr;
    return attributes.get_string(key, &text) && text ? strdup(text) : nullptr;
}

void replaceWithStored(char*& field, storable_attr_list& attributes, const char* key) {
    char* text = storedText(attributes, key);
    free(field);
    field = text;
}

// A point that does not parse counts as absent, whatever part of it was read.
bool readPoint(storable_attr_list& attributes, const char* key, int index, point3d& target) {
    point3d read;
    if (!attributes.get_point3d(key, &read, index)) {
        return false;
    }
    target = read;
    return true;
}

void removeRecord(storable_attr_list& attributes, const char* key, int index) {
    if (attributes.find(key, index)) {
        delete attributes.remove_node(attributes.current);
    }
}

point3d planeOnly(const point3d* entry) {
    return entry ? point3d{entry->x, entry->y, 0} : point3d{};
}

}  // namespace

// Texts a part lacks are left out: the reader then leaves them unset, where an empty text would
// come back as a name or type that was never given. Two attributes from the C library's generator,
// which no reader reads, keep files as they always were.
std::unique_ptr<storable_attr_list> VBasePart::write_attributes() const {
    auto attributes = std::make_unique<storable_attr_list>();
    if (name) {
        attributes->add_string("name", name);
    }
    if (type) {
        attributes->add_string("type", type);
    }
    attributes->add_double("mult", mult);
    attributes->add_int("parity", parity);
    attributes->add_point3d("rotation", planeOnly(rotation[0]), 0);
    attributes->add_point3d("rotation", planeOnly(rotation[1]), 1);
    attributes->add_double("rot_tolerance", rotation[0] ? rotation[0]->z : kAnyTurn);
    const int first = rand() % 100;
    attributes->add_int("freeze_temp_K", 249 + first);
    attributes->add_int("boil_temp_K", 259 + first + rand() % 200);
    attributes->add_int("nscaled", scaled_parts.count);
    const col_list_node* node = scaled_parts.first;
    for (int i = 0; i < scaled_parts.count; ++i, node = node->next) {
        attributes->add_pointer("scaled", scaled_parts.data_of(node), i);
    }
    attributes->add_int("sp_layer", sp_layer + kLayerShift);
    attributes->add_int("nest_aux", nest_aux);
    attributes->add_int("nest_group", nest_group);
    attributes->add_double("nesting_margin", nesting_margin);
    attributes->add_bool("pattern_align", pattern_align);
    attributes->add_int("geom_hint", geom_hint);
    if (custom) {
        attributes->add_string("custom", custom);
    }
    if (custom2) {
        attributes->add_string("custom2", custom2);
    }
    return attributes;
}

// A missing "type" leaves the part without a type and a missing "sp_layer" leaves the field as it
// was. Only the "scaled" records the file holds are visited, whatever "nscaled" claims.
void VBasePart::read_attributes(storable_attr_list& attributes) {
    char* storedName = storedText(attributes, "name");
    setName(storedName);
    free(storedName);
    replaceWithStored(type, attributes, "type");
    attributes.get_double("mult", &mult);
    attributes.get_int("parity", &parity);

    point3d first, second;
    double tolerance = 0;
    const bool stretched = readPoint(attributes, "stretch", -1, first);
    const bool toleranceRead = attributes.get_double("rot_tolerance", &tolerance) != 0;
    if (stretched) {
        first.z = tolerance;
    } else if (!toleranceRead || tolerance != kAnyTurn) {
        if (readPoint(attributes, "rotation", 0, first) && toleranceRead) {
            first.z = tolerance;
        }
        if (readPoint(attributes, "rotation", 1, second) && toleranceRead) {
            second.z = tolerance;
        }
    }
    delete rotation[0];
    delete rotation[1];
    rotation[0] = rotation[1] = nullptr;
    if (!noDirection(first)) {
        rotation[0] = new point3d(first);
        has_rotation = true;
    }
    if (!noDirection(second) && !alongOneLine(first, second)) {
        rotation[rotation[0] ? 1 : 0] = new point3d(second);
        has_rotation = true;
    }

    int count = 0;
    attributes.get_int("nscaled", &count);
    cnvReadStoredElements(attributes, "scaled", count, [&](int i) {
        storable* scaled = nullptr;
        attributes.get_pointer("scaled", &scaled, i);
        stored_scaled_ids_.push_back(storable::id_held_in(scaled));
    });
    int storedLayer = 0;
    if (attributes.get_int("sp_layer", &storedLayer)) {
        sp_layer = storedLayer - kLayerShift;
    }
    attributes.get_int("nest_aux", &nest_aux);
    attributes.get_int("nest_group", &nest_group);
    attributes.get_double("nesting_margin", &nesting_margin);
    attributes.get_bool("pattern_align", &pattern_align);
    attributes.get_int("geom_hint", &geom_hint);
    replaceWithStored(custom, attributes, "custom");
    replaceWithStored(custom2, attributes, "custom2");
}

// An id naming no object, or an object that is no scaled part, is left out with a message.
void VBasePart::resolve_pointers() {
    for (int stored : stored_scaled_ids_) {
        if (auto* scaled = resolveStoredAs<VBaseScaledPart>(stored)) {
            scaled_parts.append(scaled);
        } else {
            fprintf(stderr, "FAILED restore connection to parts!\n");
        }
    }
    stored_scaled_ids_.clear();
    scaled_parts.current = scaled_parts.first;
}

std::unique_ptr<storable_attr_list> VPart::write_attributes() const {
    std::unique_ptr<storable_attr_list> attributes = VBasePart::write_attributes();
    double tolerance = 0;
    for (int index = 0; index < 2; ++index) {
        point3d direction = rotation[index] ? *rotation[index] : point3d{};
        directionFromAngle(direction);
        if (index == 0) {
            tolerance = direction.z;
        }
        direction.z = 0;
        removeRecord(*attributes, "rotation", index);
        attributes->add_point3d("rotation", direction, index);
    }
    removeRecord(*attributes, "rot_tolerance", -1);
    attributes->add_double("rot_tolerance", tolerance);
    return attributes;
}

void VPart::read_attributes(storable_attr_list& attributes) {
    VBasePart::read_attributes(attributes);
    for (point3d* entry : rotation) {
        if (entry) {
            angleFromDirection(*entry);
        }
    }
}

void VPart::angleFromDirection(point3d& entry) {
    if (entry.x == 0 && (entry.y == 0 || entry.y == 90)) {
        entry.y = 0;
        entry.z = 0;
        return;
    }
    double angle = std::atan2(entry.y, entry.x);
    while (angle < 0) {
        angle += kPi;
    }
    while (angle >= kPi) {
        angle -= kPi;
    }
    entry = {std::floor(angle * 180 / kPi + 0.5), std::cos(entry.z * kPi / 180), 0};
}

void VPart::directionFromAngle(point3d& entry) {
    if (nearOrigin(entry)) {
        return;
    }
    const double angle = entry.x * kPi / 180;
    entry = {std::cos(angle), std::sin(angle), std::acos(entry.y) * 180 / kPi};
}
