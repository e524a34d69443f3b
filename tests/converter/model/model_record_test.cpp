// The model record: reading and linking, searches, the key, offsets once only, scale, counted
// references, mirrored twins, and files that lie.
#include "converter/model/model_classes.h"
#include "converter/model/vbase_model.h"
#include "converter/model/vbase_part.h"
#include "converter/model/vbase_scaled_part.h"
#include "converter/polyline/vproperty_table.h"

#include "tests/converter/model/model_testing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace polyline_flag;

std::vector<VBasePart*> partsOf(const VBaseModel& model) {
    std::vector<VBasePart*> parts;
    const col_list_node* node = model.parts.first;
    // The walk is bounded by the list's count and does not look for a null next.
    for (int i = 0; i < model.parts.count; ++i, node = node->next) {
        parts.push_back(model.parts.data_of(node));
    }
    return parts;
}

// A part of name and parity with one scaled part holding a square of side, appended to model.
VPart* addPart(VBaseModel& model, const char* name, int parity = 0, double side = 2) {
    // The model holds the part once it is appended below, and deletes it along with itself; tests
    // must not delete it.
    auto* part = new VPart(&model);
    part->setName(name);
    part->parity = parity;
    auto* scaled = new VScaledPart;
    scaled->parent = part;
    scaled->size = side;
    // The ident is filled by hand because these tests mostly build models without loading them. A
    // search by size 2 can match since side defaults to 2.
    scaled->ident.size = side;
    scaled->ident.setPartName(name);
    // The square is centred on the origin, so areas and scaled corners are easy to work out and
    // centring has a known result.
    addLine(*scaled, rectangle(-side / 2, -side / 2, side / 2, side / 2), closed | border | out);
    part->scaled_parts.append(scaled);
    model.parts.append(part);
    return part;
}

VBaseScaledPart* firstScaled(const VBasePart* part) {
    // This reads at the list's cursor; addPart gives each part a single scaled part, so that is
    // the one returned.
    return part->scaled_parts.get_current();
}

void load(storable& object) {
    // Pointers are resolved before after_load runs. Tests call this after read_attributes, in
    // place of a file reader.
    object.resolve_pointers();
    object.after_load();
}

TEST(ModelRecord, ReadsThePartsTheFileHoldsAndLinksThem) {
    auto* first = new VPart;
    auto* third = new VBasePart;
    auto* scaled = new VScaledPart;
    third->scaled_parts.append(scaled);
    storable_attr_list stored;
    stored.add_string("reference", "REF");
    // Three parts are announced but only slots 0 and 2 are stored; the gap is skipped and the
    // other two keep their order.
    stored.add_int("nparts", 3);
    stored.add_double("base_size", 38);
    // The stored 5 is not taken over: the model holds 0 after loading and writes "0".
    stored.add_int("base_gradingsystem", 5);
    stored.add_int("key", 4);
    stored.add_pointer("part", first, 0);
    stored.add_pointer("part", third, 2);
    VModel model;
    model.read_attributes(stored);
    load(model);
    EXPECT_EQ(partsOf(model), (std::vector<VBasePart*>{first, third}));
    EXPECT_EQ(model.base_gradingsystem, 0);
    EXPECT_EQ(model.key, 4);
    EXPECT_STREQ(model.getReference(), "REF");
    for (VBasePart* part : partsOf(model)) {
        EXPECT_EQ(part->base_size, 38);
        EXPECT_EQ(part->model, &model);
    }
    // The reference goes down two levels, from the model through the part to the scaled part's
    // ident.
    EXPECT_STREQ(scaled->ident.reference, "REF");
    std::unique_ptr<storable_attr_list> written = model.write_attributes();
    EXPECT_EQ(written->find("base_gradingsystem")->value, "0");
    // A model without a property table still writes the attribute, as a null pointer.
    EXPECT_EQ(written->find("props")->value, "0");
}

TEST(ModelRecord, WithoutAReferenceTheScaledPartsGetNone) {
    VBaseModel model;
    VPart* part = addPart(model, "A");
    firstScaled(part)->ident.setReference("old");
    part->model = nullptr;
    storable_attr_list stored;
    stored.add_double("base_size", 3);
    model.read_attributes(stored);
    load(model);
    EXPECT_EQ(model.reference, nullptr);
    // With no reference to hand down, loading leaves the old text in place and does not clear it.
    EXPECT_STREQ(firstScaled(part)->ident.reference, "old");
    EXPECT_EQ(model.write_attributes()->find("reference"), nullptr);  // no empty text
}

TEST(ModelRecord, OffsetsApplyOnceOnly) {
    VBaseModel model;
    VPart* part = addPart(model, "A", 0, 10);
    // The outline is looked up again on each call, so no pointer to it is held across applyOffset.
    VPolyline* (*outlineOf)(VPart*) = [](VPart* p) { return firstScaled(p)->getOutline(); };
    // An offset of zero does not use up the one application, so the offset of 1 below still takes
    // effect.
    model.applyOffset(0, false);
    EXPECT_FALSE(model.offset_applied);
    model.applyOffset(1, false);
    EXPECT_TRUE(model.offset_applied);
    EXPECT_EQ(model.getOffset(), 1);
    // The side of 10 grows by 1 at both ends, and 12 * 12 is 144.
    EXPECT_NEAR(outlineOf(part)->getArea(), 144, 1e-9);
    // The second offset is refused as a whole; had it been applied, the side would be 16 and the
    // area 256.
    model.applyOffset(2, false);
    EXPECT_EQ(model.getOffset(), 1);
    EXPECT_NEAR(outlineOf(part)->getArea(), 144, 1e-9);

    VBaseModel other;
    VPart* kept = addPart(other, "B", 0, 10);
    // The record only marks the offset as applied: 5e-7 counts as none, while 3 sets the flag but
    // leaves getOffset at 0 and the lines as they were. The later applyOffset(1) is then refused,
    // so the area stays 100.
    double tiny = 5e-7, real = 3;
    other.applyOffsetRecord(&tiny);
    EXPECT_FALSE(other.offset_applied);
    other.applyOffsetRecord(&real);
    EXPECT_TRUE(other.offset_applied);
    EXPECT_EQ(other.getOffset(), 0);
    other.applyOffset(1, false);
    EXPECT_NEAR(outlineOf(kept)->getArea(), 100, 1e-9);
}

TEST(ModelRecord, ScaleAndFilterReachEveryLine) {
    VBaseModel model;
    VPart* part = addPart(model, "A", 0, 10);
    VPolyline* line = firstScaled(part)->lines.get_current();
    model.setScale(1);
    EXPECT_EQ(model.scale, 1);
    EXPECT_TRUE(samePoints(pointsOf(*line), rectangle(-5, -5, 5, 5)));
    // Each call multiplies the points again, from 5 to 10 to 20, while scale holds the last factor
    // and not the product of 4.
    model.setScale(2);
    model.setScale(2);
    EXPECT_EQ(model.scale, 2);
    EXPECT_TRUE(samePoints(pointsOf(*line), rectangle(-20, -20, 20, 20)));
    // The shift by 7 is undone by centerParts, which brings the square's centre back to the
    // origin.
    firstScaled(part)->translate({7, 7, 0});
    model.centerParts();
    EXPECT_TRUE(samePoints(pointsOf(*line), rectangle(-20, -20, 20, 20)));
    model.filterLines(0.1, 0.1);
    EXPECT_EQ(line->npts, 4);
}

TEST(ModelRecord, CountedReferences) {
    const int live = g_storable_objects().count;
    auto* model = new VModel;
    auto* table = new VPropertyTable;
    table->use_count = 1;
    model->setProps(table);
    // Nothing was counted yet, so the count drops from 0 to -1 and the model lives on: it is
    // deleted when a release brings the count to 0, not below it.
    model->releaseRef();
    EXPECT_EQ(model->use_count, -1);
    EXPECT_EQ(model->getProps(), table);
    // Back at 0, addRef raises the count to 1 and the next release returns it to 0, which deletes
    // the model.
    model->use_count = 0;
    model->addRef();
    model->releaseRef();  // deletes the model, which gives its table back
    // The table is gone too, since the model held its only count.
    EXPECT_EQ(g_storable_objects().count, live);
}

TEST(ModelRecord, SearchesByNameAndIdent) {
    VBaseModel model;
    VPart* a = addPart(model, "Same");
    VPart* b = addPart(model, "Same");
    // A part without a name must not upset the searches, nor be the answer to findPart(nullptr).
    addPart(model, nullptr);
    // The search starts at the cursor and includes it: with two parts called "Same", both calls
    // give b, where a search from the head would give a.
    model.parts.seek(b);
    EXPECT_EQ(model.findPart("Same"), b);
    EXPECT_EQ(model.findPart("Same"), b);
    EXPECT_EQ(model.findPart(nullptr), nullptr);
    EXPECT_EQ(model.findPart("None"), nullptr);
    // The cursor goes back to a so that the search by ident has to move it; afterwards it stands
    // on b.
    model.parts.seek(a);

    // setKey also reaches the idents of the scaled parts, which is what lets a key with model_key
    // 9 match.
    model.setKey(9);
    VBaseScaledPart* target = firstScaled(b);
    target->ident.id = 77;
    ScaledPartIdent key;
    key.model_key = 9;
    key.id = 77;
    EXPECT_EQ(model.findScaledPart(key), target);
    EXPECT_EQ(model.parts.get_current(), b);
    key.setPartName("Same");
    key.size = 2;
    EXPECT_EQ(model.findScaledPart(key), firstScaled(b));  // from the cursor, now on b
    // Name and size still fit, but no scaled part carries model key 1, so nothing is found.
    key.model_key = 1;
    EXPECT_EQ(model.findScaledPart(key), nullptr);
    EXPECT_EQ(firstScaled(a)->ident.model_key, 9);
}

TEST(ModelRecord, CompareReference) {
    // A missing reference sorts before any other, and two missing ones are equal. The results are
    // exactly -1, 0 and 1.
    VBaseModel none, a, b;
    a.setReference("a");
    b.setReference("b");
    EXPECT_EQ(a.compareReference(b), -1);
    EXPECT_EQ(b.compareReference(a), 1);
    EXPECT_EQ(a.compareReference(a), 0);
    EXPECT_EQ(none.compareReference(a), -1);
    EXPECT_EQ(a.compareReference(none), 1);
    EXPECT_EQ(none.compareReference(none), 0);
    a.setAuxText("aux");
    EXPECT_STREQ(a.aux_text, "aux");
}

TEST(ModelRecord, MirroredTwinsFollowTheParts) {
    VModel model;
    // The parities 1, 0 and 2 show that any nonzero parity gets a twin, not just 1. The twins go
    // behind all the originals, in the order of their parts: a's at index 3, c's at index 4.
    VPart* a = addPart(model, "A", 1);
    VPart* b = addPart(model, "B", 0);
    VPart* c = addPart(model, "C", 2);
    // The key is set directly, without setKey, so the 6 in the twin's ident has to come from
    // addMirroredTwins.
    model.key = 6;
    model.addMirroredTwins();
    const std::vector<VBasePart*> parts = partsOf(model);
    ASSERT_EQ(parts.size(), 5u);
    EXPECT_EQ((std::vector<VBasePart*>{parts[0], parts[1], parts[2]}), (std::vector<VBasePart*>{a, b, c}));
    EXPECT_EQ(parts[3]->twin, a);
    EXPECT_EQ(a->twin, parts[3]);
    EXPECT_EQ(parts[4]->twin, c);
    EXPECT_EQ(parts[3]->model, &model);
    EXPECT_EQ(parts[3]->mirrored, 1);
    EXPECT_EQ(firstScaled(parts[4])->ident.model_key, 6);
    EXPECT_EQ(firstScaled(parts[4])->ident.mirrored, 1);
    EXPECT_EQ(firstScaled(parts[4])->twin, firstScaled(c));
}

// Counts past what the file holds, ids of other classes, and members named twice.
TEST(ModelRecord, HostileModelsLoadCleanly) {
    const int live = g_storable_objects().count;
    auto* model = new VModel;
    auto* part = new VPart;
    auto* scaled = new VScaledPart;
    auto* line = new VPolyline;
    auto* second = new VPart;
    auto* otherScaled = new VScaledPart;
    scaled->lines.append(line);
    otherScaled->lines.append(line);  // the same line twice
    part->scaled_parts.append(scaled);
    second->scaled_parts.append(scaled);  // the same scaled part twice
    second->scaled_parts.append(otherScaled);
    storable_attr_list stored;
    // The count is far above the four slots below it that are filled, and one of those has the
    // highest index the count allows. Loading keeps that part, placing it right after the first.
    stored.add_int("nparts", 2000000000);
    stored.add_pointer("part", part, 0);
    stored.add_pointer("part", part, 1);
    // A scaled part is not a part, so this slot is dropped; the polyline stored as props is
    // refused in the same way.
    stored.add_pointer("part", scaled, 2);
    stored.add_pointer("part", second, 1999999999);
    {
        // This part is destroyed at the end of the block, before the attributes are read, so slot
        // 3 names an object that no longer exists.
        VPart gone;
        stored.add_pointer("part", &gone, 3);
    }
    stored.add_pointer("props", line);
    model->read_attributes(stored);
    load(*model);
    EXPECT_EQ(partsOf(*model), (std::vector<VBasePart*>{part, second}));
    EXPECT_EQ(model->getProps(), nullptr);
    // The first owner keeps a member named twice: scaled stays with part, which leaves second only
    // otherScaled, and line stays with scaled.
    EXPECT_EQ(second->scaled_parts.count, 1);
    EXPECT_EQ(otherScaled->lines.count, 0);
    delete model;
    // With one owner for each object, deleting the model frees everything exactly once.
    EXPECT_EQ(g_storable_objects().count, live);
}

}  // namespace

namespace {

// kelvane reads models only from files, so every class must be registered by the one call.
TEST(ModelRecord, OneCallRegistersEveryClassOfTheModelFiles) {
    // Registration must come before the lookups, as find only knows registered classes.
    cnvRegisterModelClasses();
    const char* names[] = {"basemodel", "basepart",   "basescaledpart", "model",
                           "part",      "scaledpart", "polyline",       "property-table"};
    for (const char* name : names) {
        const storable_class* found = storable_class::find(name);
        ASSERT_NE(found, nullptr) << name;
        std::unique_ptr<storable> made(found->factory());
        // The object made must report the name it was looked up by, which catches a record that
        // carries another class's factory.
        EXPECT_STREQ(made->get_class().name, name);
    }
    // The addresses are compared: find must return the very record that modelClassRecords holds,
    // not an equal one.
    EXPECT_EQ(&modelClassRecords().part, storable_class::find("part"));
}

}  // namespace
