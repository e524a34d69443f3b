// The scaled part record: defaults, the tally, copies, clones, destruction and identity.
#include "converter/model/vbase_scaled_part.h"

#include "tests/converter/model/model_testing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

using namespace polyline_flag;

TEST(ScaledPartRecord, StartsEmptyAndKeepsATally) {
    VScaledPart part;
    EXPECT_EQ(part.getTally(), 0);
    EXPECT_EQ(part.lines.count, 0);
    // An area of -1 marks one not computed yet, which keeps it apart from a computed area of 0.
    EXPECT_EQ(part.area, -1.0);
    EXPECT_EQ(part.spare_code, 7);
    EXPECT_EQ(part.spare_value, -1.0);
    EXPECT_FALSE(part.reservedQuery());
    EXPECT_EQ(part.ident.part_name, nullptr);
    part.addToTally(3);
    part.saveTally();
    part.addToTally(2);
    EXPECT_EQ(part.getTally(), 5);
    // Restoring goes back to the tally at the last save, 3, and drops the 2 added since.
    part.restoreTally();
    EXPECT_EQ(part.getTally(), 3);
}

TEST(ScaledPartRecord, ACopyHoldsNewLinesFromTheSourcesCursor) {
    // Declared before the source and the copy so that it outlives both, as each holds a pointer to
    // it.
    VBaseScaledPart twin;
    VBaseScaledPart source;
    VPolyline* a = addLine(source, rectangle(0, 0, 1, 1), closed);
    VPolyline* b = addLine(source, {{5, 5, 0}, {6, 6, 0}});
    VPolyline* c = addLine(source, {{7, 7, 0}, {8, 8, 0}});
    source.lines.seek(b);
    source.twin = &twin;
    source.size = 12;
    source.anchor_point = {1, 2, 3};
    source.ident.setPartName("P");
    // The outline, the tally and the filtered lines are filled so that the checks below can show
    // that a copy starts without them.
    source.getOutline();
    source.addToTally(4);
    source.buildFilteredLines();
    // Set again after building the filtered lines, since the cursor decides the order of the copy.
    source.lines.seek(b);

    VBaseScaledPart copy(source);
    const std::vector<VPolyline*> copied = linesOf(copy);
    ASSERT_EQ(copied.size(), 3u);
    // Copying starts at the cursor and wraps round, so a source of a, b, c with its cursor on b
    // gives b, c, a.
    const VPolyline* expected[] = {b, c, a};
    for (size_t i = 0; i < copied.size(); ++i) {
        EXPECT_NE(copied[i], expected[i]);
        EXPECT_TRUE(samePoints(pointsOf(*copied[i]), pointsOf(*expected[i])));
    }
    EXPECT_EQ(source.lines.get_current(), b);
    EXPECT_NE(copy.id, source.id);
    // The twin is copied as a bare link to the same object, whereas the part name below is a text
    // of its own.
    EXPECT_EQ(copy.twin, &twin);
    EXPECT_EQ(copy.outline, nullptr);
    EXPECT_EQ(copy.filtered_lines.count, 0);
    EXPECT_EQ(copy.getTally(), 0);
    EXPECT_EQ(copy.size, 12);
    EXPECT_TRUE(nearPoint(copy.anchor_point, {1, 2, 3}, 0));
    ASSERT_NE(copy.ident.part_name, nullptr);
    EXPECT_NE(copy.ident.part_name, source.ident.part_name);
    EXPECT_STREQ(copy.ident.part_name, "P");
}

// The stored form names lines by id; a clone must not share them, or both would delete them.
TEST(ScaledPartRecord, ACloneHoldsCopiesOfTheLines) {
    VScaledPart source;
    VPolyline* square = addLine(source, rectangle(-5, -5, 5, 5), closed | border | out);
    // The clone is destroyed before the source, and each then deletes its own lines.
    std::unique_ptr<storable> cloned(source.clone());
    auto* copy = dynamic_cast<VScaledPart*>(cloned.get());
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->lines.count, 1);
    EXPECT_NE(copy->lines.get_current(), square);
    EXPECT_TRUE(samePoints(pointsOf(*copy->lines.get_current()), pointsOf(*square)));
    EXPECT_EQ(source.lines.get_current(), square);
}

TEST(ScaledPartRecord, DestructionDeletesLinesAndFilteredCopiesOnly) {
    VBasePart parent;
    VBaseScaledPart twin;
    const int live = g_storable_objects().count;
    auto* part = new VBaseScaledPart;
    addLine(*part, rectangle(0, 0, 2, 2), closed);
    addLine(*part, {{0, 0, 0}, {3, 0, 0}});
    part->buildFilteredLines();
    part->parent = &parent;
    part->twin = &twin;
    // Five new objects: the part, its two lines and their two filtered copies. The parent and the
    // twin were already counted in live, so deleting either with the part would bring the count
    // below live.
    EXPECT_EQ(g_storable_objects().count, live + 5);
    delete part;
    EXPECT_EQ(g_storable_objects().count, live);
}

TEST(ScaledPartRecord, DiffersFromByIdent) {
    struct Side {
        const char* name;
        const char* reference;
        int key;
        int id;
        double size;
        int grading;
        int mirrored;
    };
    // With both names present, the sizes may differ by 5e-7 but not by 2e-6, and the id is
    // ignored, as 1 against 9 in the first row shows. References are compared when both sides have
    // one, otherwise the model keys. Once either name is missing, size, grading and reference no
    // longer matter.
    const struct {
        Side a, b;
        int differs;
    } cases[] = {
        {{"P", "R", 1, 1, 10.0, 2, 0}, {"P", "R", 1, 9, 10.0000005, 2, 0}, 0},
        {{"P", "R", 1, 1, 10.0, 2, 0}, {"P", "R", 1, 1, 10.000002, 2, 0}, 1},
        {{"P", "R", 1, 1, 10.0, 2, 0}, {"P", "R", 2, 1, 10.0, 2, 0}, 0},  // references decide
        {{"P", "R", 1, 1, 10.0, 2, 0}, {"P", "S", 1, 1, 10.0, 2, 0}, 1},
        {{"P", nullptr, 1, 1, 10.0, 2, 0}, {"P", "R", 1, 1, 10.0, 2, 0}, 0},  // keys decide
        {{"P", nullptr, 1, 1, 10.0, 2, 0}, {"P", "R", 2, 1, 10.0, 2, 0}, 1},
        {{"P", "R", 1, 1, 10.0, 2, 0}, {"Q", "R", 1, 1, 10.0, 2, 0}, 1},
        {{"P", "R", 1, 1, 10.0, 2, 0}, {"P", "R", 1, 1, 10.0, 3, 0}, 1},
        {{"P", "R", 1, 1, 10.0, 2, 0}, {"P", "R", 1, 1, 10.0, 2, 1}, 1},
        // Without both part names only key, id and mirroring count.
        {{nullptr, "R", 4, 7, 1.0, 1, 0}, {"P", "S", 4, 7, 9.0, 2, 0}, 0},
        {{nullptr, nullptr, 4, 7, 1.0, 1, 0}, {nullptr, nullptr, 4, 8, 1.0, 1, 0}, 1},
        {{nullptr, nullptr, 4, 7, 1.0, 1, 0}, {nullptr, nullptr, 5, 7, 1.0, 1, 0}, 1},
        {{"P", nullptr, 4, 7, 1.0, 1, 0}, {nullptr, nullptr, 4, 7, 1.0, 1, 1}, 1},
    };
    auto fill = [](VBaseScaledPart& part, const Side& side) {
        part.ident.setPartName(side.name);
        part.ident.setReference(side.reference);
        part.ident.model_key = side.key;
        part.ident.id = side.id;
        part.ident.size = side.size;
        part.ident.gradingsystem = side.grading;
        part.ident.mirrored = side.mirrored;
    };
    int row = 0;
    for (const auto& c : cases) {
        VBaseScaledPart a, b;
        fill(a, c.a);
        fill(b, c.b);
        EXPECT_EQ(a.differsFrom(b), c.differs) << "row " << row;
        // Asked both ways because the answer must not depend on which side lacks a name or a
        // reference.
        EXPECT_EQ(b.differsFrom(a), c.differs) << "row " << row;
        ++row;
    }
}

TEST(ScaledPartRecord, IdentAssignmentCopiesTheTexts) {
    ScaledPartIdent a;
    a.setPartName("A");
    a.model_key = 3;
    ScaledPartIdent b;
    // An older text in the target, which the assignment has to replace with the source's null.
    b.setReference("old");
    b = a;
    EXPECT_STREQ(b.part_name, "A");
    EXPECT_NE(b.part_name, a.part_name);
    EXPECT_EQ(b.reference, nullptr);
    EXPECT_EQ(b.model_key, 3);
    // Self-assignment must keep the text; freeing the target's name before copying would lose it.
    b = b;
    EXPECT_STREQ(b.part_name, "A");
}

}  // namespace
