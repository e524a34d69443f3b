// The model record: its stored form, its links after a load, searches, and the operations it hands
// down to its parts.
#include "converter/model/vbase_model.h"

#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "converter/model/list_walk.h"
#include "converter/model/model_classes.h"
#include "converter/model/model_support.h"
#include "converter/model/vbase_part.h"
#include "converter/model/vbase_scaled_part.h"
#include "converter/polyline/stored_records.h"
#include "converter/polyline/vproperty_table.h"

namespace {

// Compared without taking the absolute value, so applyOffsetRecord ignores negative distances too:
// -2 lies below 1e-6. applyOffset does not use this limit and does hand negative distances down.
constexpr double kLeastOffset = 1e-6;

// Removes from list every element already in seen (adding the others), so that no two owners
// delete one object. Answers whether anything went.
template <class T>
bool dropSeen(col_list<T>& list, std::unordered_set<const void*>& seen) {
    bool dropped = false;
    col_list_node* node = list.first;
    for (int i = list.count; i > 0; --i) {
        // Read before the removal, since the walk cannot go on from a node that has left the list.
        // For A, B, A the loop runs three times, and the third insert fails, leaving A, B.
        col_list_node* next = node->next;
        if (!seen.insert(list.data_of(node)).second) {
            list.remove_node(node);
            dropped = true;
        }
        node = next;
    }
    // The cursor may have stood on a removed node, so it goes back to the first element, whether
    // or not anything was dropped.
    list.current = list.first;
    return dropped;
}

template <class Visit>
void forEachScaledPart(const col_list<VBasePart>& parts, Visit visit) {
    forEachFromCursor(parts, [&](VBasePart* part) { forEachFromCursor(part->scaled_parts, visit); });
}

}  // namespace

VBaseModel::~VBaseModel() {
    free(reference);
    // A part and its mirrored twin can both be in this list. The destructor of whichever goes
    // first clears the other's link to it, so the second does not follow a link to freed memory.
    while (parts.first) {
        delete parts.remove_node(parts.first);
    }
    if (props) {
        // Gives back the reference counted in resolve_pointers or handed over through setProps;
        // the table itself may still have other holders.
        props->releaseRef();
        props = nullptr;
    }
    free(aux_text);
}

storable* VBaseModel::create() {
    return new VBaseModel;
}

storable* VModel::create() {
    return new VModel;
}

const storable_class& VBaseModel::get_class() const {
    return modelClassRecords().basemodel;
}

const storable_class& VModel::get_class() const {
    return modelClassRecords().model;
}

// A model without a reference leaves the entry out, so it reads back without one.
std::unique_ptr<storable_attr_list> VBaseModel::write_attributes() const {
    auto attributes = std::make_unique<storable_attr_list>();
    if (reference) {
        attributes->add_string("reference", reference);
    }
    attributes->add_int("nparts", parts.count);
    attributes->add_double("base_size", base_size);
    attributes->add_int("base_gradingsystem", base_gradingsystem);
    attributes->add_int("key", key);
    const col_list_node* node = parts.first;
    for (int i = 0; i < parts.count; ++i, node = node->next) {
        attributes->add_pointer("part", parts.data_of(node), i);
    }
    attributes->add_pointer("props", props);
    return attributes;
}

// Only the "part" records the file holds are visited, whatever "nparts" claims.
void VBaseModel::read_attributes(storable_attr_list& attributes) {
    const char* text = nullptr;
    // A missing entry ends as a null reference, replacing any text the model had; after_load then
    // skips the linking step.
    replaceOwnedText(reference, attributes.get_string("reference", &text) ? text : nullptr);
    int count = 0;
    attributes.get_int("nparts", &count);
    attributes.get_double("base_size", &base_size);
    attributes.get_int("key", &key);
    cnvReadStoredElements(attributes, "part", count, [&](int i) {
        storable* part = nullptr;
        attributes.get_pointer("part", &part, i);
        // Only the id is taken from the pointer here. The ids wait in stored_part_ids_ until
        // resolve_pointers looks up the objects.
        stored_part_ids_.push_back(storable::id_held_in(part));
    });
    storable* table = nullptr;
    if (attributes.get_pointer("props", &table)) {
        stored_props_id_ = storable::id_held_in(table);
    }
}

// Ids naming no object, or an object of another class, are dropped.
void VBaseModel::resolve_pointers() {
    if (stored_props_id_ != 0) {
        props = resolveStoredAs<VPropertyTable>(stored_props_id_);
        if (props) {
            ++props->use_count;
        }
        stored_props_id_ = 0;
    }
    for (int stored : stored_part_ids_) {
        if (VBasePart* part = resolveStoredAs<VBasePart>(stored)) {
            // Overwrites the base size the part had, so all listed parts agree with the model;
            // findScaledPartBySize falls back on this value when asked for -1.
            part->base_size = base_size;
            part->model = this;
            parts.append(part);
        }
    }
    // Emptied so that a second call would not append the same parts again.
    stored_part_ids_.clear();
    parts.current = parts.first;
}

// A file may name one part, scaled part or line in two places; each owner would delete it.
void VBaseModel::dropSharedMembers() {
    // One set serves all three levels, and the order matters. Were a part still listed twice when
    // its scaled parts are checked, the second visit would find them all in seen and remove every
    // one. For the same reason scaled parts are thinned before their lines.
    std::unordered_set<const void*> seen;
    dropSeen(parts, seen);
    forEachFromCursor(parts, [&](VBasePart* part) { dropSeen(part->scaled_parts, seen); });
    forEachScaledPart(parts, [&](VBaseScaledPart* scaled) {
        if (dropSeen(scaled->lines, seen)) {
            // The cached outline is one of the lines and may be the one just dropped, so
            // getOutline has to find it again.
            scaled->outline = nullptr;
        }
    });
}

void VBaseModel::after_load() {
    // Comes before the early return because a model without a reference deletes its members just
    // the same.
    dropSharedMembers();
    if (!getReference()) {
        return;
    }
    forEachFromCursor(parts, [&](VBasePart* part) {
        part->model = this;
        forEachFromCursor(part->scaled_parts,
                          [&](VBaseScaledPart* scaled) { scaled->ident.setReference(reference); });
    });
}

VBasePart* VBaseModel::findPart(const char* name) {
    if (!name) {
        return nullptr;
    }
    return findFromCursor(
        parts, [name](const VBasePart* part) { return part->name && strcmp(part->name, name) == 0; });
}

void VBaseModel::setReference(const char* text) {
    // Changes the model's own text only. The copies after_load put into the scaled parts' idents
    // stay as they are, unlike the key, which setKey passes on.
    replaceOwnedText(reference, text);
}

void VBaseModel::setKey(int value) {
    key = value;
    forEachScaledPart(parts, [value](VBaseScaledPart* scaled) { scaled->ident.model_key = value; });
}

VBaseScaledPart* VBaseModel::findScaledPart(const ScaledPartIdent& wanted) {
    VBaseScaledPart* found = nullptr;
    findFromCursor(parts, [&](VBasePart* part) {
        // The inner search stores its result in found, and the outer one stops at the first part
        // where that is not null. If no part matches, the last inner search leaves found null.
        found = findFromCursor(part->scaled_parts, [&](const VBaseScaledPart* scaled) {
            return identsMatch(scaled->ident, wanted);
        });
        return found != nullptr;
    });
    return found;
}

void VBaseModel::centerParts() {
    forEachFromCursor(parts, [](VBasePart* part) { part->center(); });
}

// A NaN distance is no 0, so it goes down like any other.
void VBaseModel::applyOffset(double distance, bool squareCorners) {
    if (distance == 0 || offset_applied) {
        return;
    }
    offset = distance;
    forEachFromCursor(parts, [&](VBasePart* part) { part->applyOffset(distance, squareCorners); });
    // Shared with applyOffsetRecord, so whichever of the two takes effect first blocks the other.
    // It is set even when the model has no parts.
    offset_applied = true;
}

void VBaseModel::applyOffsetRecord(void* offsetRecord) {
    double distance = 0;
    // Copies the leading bytes of the record, so neither its full type nor its alignment matters
    // here. The record must hold at least one double.
    memcpy(&distance, offsetRecord, sizeof distance);
    if (distance < kLeastOffset || offset_applied) {
        return;
    }
    // The distance is not stored in offset, so getOffset does not report an offset applied this
    // way.
    forEachFromCursor(parts, [&](VBasePart* part) { part->applyOffsetRecord(offsetRecord); });
    offset_applied = true;
}

void VBaseModel::filterLines(double spikeTolerance, double minLength) {
    forEachFromCursor(parts, [&](VBasePart* part) { part->filterLines(spikeTolerance, minLength); });
}

void VBaseModel::releaseRef() {
    // A new model starts at 0, so a release without an earlier addRef brings the count to -1 and
    // deletes nothing. After the release that reaches 0, the caller must not touch the model.
    if (--use_count == 0) {
        delete this;
    }
}

void VBaseModel::setScale(double factor) {
    // Holds the last factor, not the product, while the lines are scaled anew by each call: 2 and
    // then 3 leaves scale at 3 and the geometry six times its first size.
    scale = factor;
    forEachFromCursor(parts, [&](VBasePart* part) { part->scale(factor); });
}

void VBaseModel::setAuxText(const char* text) {
    replaceOwnedText(aux_text, text);
}

int VBaseModel::compareReference(const VBaseModel& other) const {
    if (!reference || !other.reference) {
        // With a reference here and none in other this gives 1 - 0 = 1; with both missing it gives
        // 0.
        return (reference != nullptr) - (other.reference != nullptr);
    }
    const int order = strcmp(reference, other.reference);
    // strcmp promises only the sign of its result, so a value such as 5 is folded to 1 and -5 to
    // -1.
    return (order > 0) - (order < 0);
}

void VModel::addMirroredTwins() {
    // Twins are gathered in a list of their own, so that parts does not change while it is being
    // walked.
    col_list<VBasePart> twins;
    forEachFromCursor(parts, [&](VBasePart* part) {
        // copyFrom gives the twin its source's parity, so a second call would make twins of the
        // twins as well.
        if (part->parity == 0) {
            return;
        }
        VPart* twin = VPart::makeMirroredTwin(*part);
        twin->model = this;
        twins.append(twin);
    });
    parts.insert_list_at(twins, 1);
    // The value does not change; the call is there to bring it to the idents of the scaled parts
    // that came in with the twins.
    setKey(key);
}
