// The stored form of a scaled part, its normalisation after a load, round trips through a file,
// the mirrored twin, and files that lie.
#include "converter/model/model_classes.h"
#include "converter/model/vbase_part.h"
#include "converter/model/vbase_scaled_part.h"
#include "persistence/storable_libxml_file.h"

#include "tests/converter/model/model_testing.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace polyline_flag;

// Gives each attribute as text such as size[-1] or line[2]=17, in list order; -1 stands for an
// attribute without an index. The walk is bounded by count, not by a null link at the end.
std::vector<std::string> recordsOf(const storable_attr_list& attributes, bool withValues) {
    std::vector<std::string> records;
    const col_list_node* node = attributes.first;
    for (int i = 0; i < attributes.count; ++i, node = node->next) {
        const storable_attr* attr = storable_attr_list::data_of(node);
        std::string text = attr->name + "[" + std::to_string(attr->index) + "]";
        if (withValues) {
            text += "=" + attr->value;
        }
        records.push_back(text);
    }
    return records;
}

// Reads attributes into a fresh part and resolves it, as a load does.
template <class Part>
std::unique_ptr<Part> loaded(storable_attr_list& attributes) {
    auto part = std::make_unique<Part>();
    part->read_attributes(attributes);
    // The order matters: a pointer attribute holds only an id until it is resolved, and after_load
    // works on the connected lines and parent.
    part->resolve_pointers();
    part->after_load();
    return part;
}

TEST(ScaledPartStorage, WritesTheAttributesInOrder) {
    VBasePart parent;
    VBaseScaledPart part;
    part.parent = &parent;
    part.size = 4;
    part.ident.gradingsystem = 3;
    part.mat_type_id = 9;
    // The low bits of the flags carry the number that indexes perim_t. Number 1 gets the 40 around
    // this square plus the 5 of the next line, 45 in all; number 3 gets only the 7 of the last
    // line.
    VPolyline* a = addLine(part, rectangle(0, 0, 10, 10), closed | border | out | 1);
    VPolyline* b = addLine(part, {{0, 0, 0}, {5, 0, 0}}, 1);
    VPolyline* c = addLine(part, {{0, 0, 0}, {0, 7, 0}}, 3);
    // The cursor is parked on the last line, so finding a as the current line afterwards shows
    // that writing leaves the cursor at the first.
    part.lines.seek(c);

    std::unique_ptr<storable_attr_list> attributes = part.write_attributes();
    const std::string parentId = std::to_string(parent.id);
    // area_q comes with all six entries, zero or not, while perim_t has entries only for numbers
    // that occur on lines, so there is no perim_t[2].
    EXPECT_EQ(recordsOf(*attributes, false),
              (std::vector<std::string>{"size[-1]", "nlines[-1]", "parent[-1]", "gradingsystem[-1]",
                                        "area[-1]", "area_q[0]", "area_q[1]", "area_q[2]", "area_q[3]",
                                        "area_q[4]", "area_q[5]", "perim_t[1]", "perim_t[3]", "entropy_f[-1]",
                                        "line[0]", "line[1]", "line[2]", "mat_type_id[-1]"}));
    const struct {
        const char* name;
        int index;
        std::string value;
    } values[] = {
        {"size", -1, "4.000000"},           {"nlines", -1, "3"},
        {"parent", -1, parentId},           {"gradingsystem", -1, "3"},
        {"area", -1, "100.000000"},         {"area_q", 5, "0.000000"},
        {"perim_t", 1, "45.000000"},        {"perim_t", 3, "7.000000"},
        {"line", 0, std::to_string(a->id)}, {"line", 1, std::to_string(b->id)},
        {"line", 2, std::to_string(c->id)}, {"mat_type_id", -1, "9"},
    };
    for (const auto& v : values) {
        const storable_attr* attr = attributes->find(v.name, v.index);
        ASSERT_NE(attr, nullptr) << v.name;
        EXPECT_EQ(attr->value, v.value) << v.name << " " << v.index;
    }
    EXPECT_EQ(part.lines.get_current(), a);
    EXPECT_EQ(part.area, 100);

    std::unique_ptr<storable_attr_list> again = part.write_attributes();
    // Both start at -1, outside the range of 0 to 1 checked below, so a lookup that stored nothing
    // would fail.
    double first = -1, second = -1;
    attributes->get_double("entropy_f", &first);
    again->get_double("entropy_f", &second);
    EXPECT_GE(first, 0);
    EXPECT_LE(first, 1);
    EXPECT_NE(first, second);
}

// The count says three, but only indexes 0 and 2 are present, and in the wrong order. The lines
// end up sorted by index, and the gap at 1 leaves no null entry.
TEST(ScaledPartStorage, ReadsTheLinesTheFileHolds) {
    auto* first = new VPolyline;
    auto* third = new VPolyline;
    storable_attr_list attributes;
    attributes.add_double("size", 2.5);
    attributes.add_int("nlines", 3);
    attributes.add_int("gradingsystem", 4);
    attributes.add_double("area", 77);
    attributes.add_pointer("line", third, 2);
    attributes.add_pointer("line", first, 0);
    attributes.add_int("mat_type_id", 6);
    auto part = loaded<VBaseScaledPart>(attributes);
    EXPECT_EQ(linesOf(*part), (std::vector<VPolyline*>{first, third}));
    EXPECT_EQ(part->size, 2.5);
    EXPECT_EQ(part->ident.size, 2.5);
    EXPECT_EQ(part->ident.gradingsystem, 4);
    EXPECT_EQ(part->mat_type_id, 6);
    EXPECT_EQ(part->getArea(), 0);  // the stored area is not read
}

TEST(ScaledPartStorage, TheIdentKeepsTheIdOfTheFile) {
    // The destructor puts the global offset back to 0 on every way out of the block, so later
    // tests do not create objects with shifted ids.
    struct OffsetDuringRead {
        OffsetDuringRead() { g_storable_id_offset = 100; }
        ~OffsetDuringRead() { g_storable_id_offset = 0; }
    };
    std::unique_ptr<storable> made;
    {
        OffsetDuringRead offset;
        made.reset(storable_class::create(&modelClassRecords().scaledpart, 12));
        storable_attr_list attributes;
        made->read_attributes(attributes);
    }
    // The object gets the shifted id, 12 + 100 = 112, while ident keeps the 12 given to create.
    EXPECT_EQ(made->id, 112);
    EXPECT_EQ(static_cast<VScaledPart&>(*made).ident.id, 12);
}

// The outline moves to the front although it was added second. Both heights fit 70 minus the low
// part of the layer: 70 - 2 = 68, and 0x30001 counts as 1, which gives 69.
TEST(ScaledPartStorage, BaseAfterLoadPutsLinesOnTheirLayersAndTakesTheAnchor) {
    VBasePart parent;
    parent.setName("Glyph");
    parent.mirrored = 1;
    parent.pattern_align = true;
    VBaseScaledPart part;
    part.parent = &parent;
    VPolyline* small = addLine(part, rectangle(-1, -1, 1, 1), closed | anchor);
    VPolyline* big = addLine(part, rectangle(-5, -5, 5, 5), closed | out);
    VPolyline* marker = addLine(part, {{3, 4, 0}, {4, 4, 0}}, anchor);
    small->layer = 2;
    big->layer = 0x30001;
    part.anchor_point = {9, 9, 9};
    part.after_load();
    EXPECT_EQ(linesOf(part), (std::vector<VPolyline*>{big, small, marker}));
    EXPECT_EQ(small->points[2].z, 68);
    EXPECT_EQ(big->points[0].z, 69);
    // small and marker both carry the anchor flag; the first of them in the list supplies the
    // point and becomes the current line. The z of 68 shows that heights are set before the anchor
    // is taken.
    EXPECT_TRUE(nearPoint(part.anchor_point, {-1, -1, 68}, 0));
    EXPECT_EQ(part.lines.get_current(), small);
    EXPECT_STREQ(part.ident.part_name, "Glyph");
    EXPECT_EQ(part.ident.mirrored, 1);

    parent.pattern_align = true;
    // With no line flagged as anchor, the second run must leave the anchor point alone. It is set
    // to 9, 9, 9 again because the first run overwrote it.
    small->flags &= ~anchor;
    marker->flags &= ~anchor;
    part.anchor_point = {9, 9, 9};
    part.after_load();
    EXPECT_TRUE(nearPoint(part.anchor_point, {9, 9, 9}, 0));
}

TEST(ScaledPartStorage, SubclassAfterLoadGivesEveryPartAnOutline) {
    VScaledPart strokes;
    addLine(strokes, {{0, 0, 0}, {10, 0, 0}}, 2);
    // The point 4, 4 lies inside the triangle of the other points, since 4 + 4 is less than 10, so
    // it is no corner of the hull built around the strokes.
    addLine(strokes, {{0, 0, 0}, {0, 10, 0}, {4, 4, 0}}, 3);
    strokes.after_load();
    ASSERT_EQ(strokes.lines.count, 3);
    VPolyline* hull = linesOf(strokes)[2];
    EXPECT_EQ(strokes.outline, hull);
    EXPECT_EQ(hull->flags, closed | out);
    EXPECT_EQ(hull->layer & polyline_layer::number, 5u);
    EXPECT_EQ(hull->npts, 4);                        // the triangle, its first point repeated at the end
    EXPECT_EQ(linesOf(strokes)[0]->points[0].z, 0);  // no layer heights

    VScaledPart contours;
    // No closed line is marked out here, so the one with the larger area, 16 against 1, gets the
    // flag and keeps its other bits. No hull is added.
    addLine(contours, rectangle(0, 0, 1, 1), closed);
    VPolyline* largest = addLine(contours, rectangle(0, 0, 4, 4), closed | 1);
    contours.after_load();
    EXPECT_EQ(contours.lines.count, 2);
    EXPECT_EQ(contours.getOutline(), largest);
    EXPECT_EQ(largest->flags, closed | out | 1);

    VScaledPart empty;
    empty.after_load();
    ASSERT_EQ(empty.lines.count, 1);
    EXPECT_EQ(empty.outline->npts, 4);
    EXPECT_EQ(empty.outline->flags, closed | out);
}

TEST(ScaledPartStorage, RoundTripThroughAStorableFile) {
    testsupport::TempDir dir;
    const std::string path = dir.file("part.xml");
    VScaledPart part;
    part.size = 3;
    part.mat_type_id = 2;
    part.ident.gradingsystem = 1;
    addLine(part, rectangle(-6, -6, 6, 6), closed | border | out);
    addLine(part, {{-1, 0, 0}, {1, 0, 0}}, 4);
    col_list<storable> objects;
    objects.append(&part);
    // A part stores only the ids of its lines, so the lines must go into the file as objects of
    // their own or the reader would have nothing to connect.
    for (VPolyline* line : linesOf(part)) {
        objects.append(line);
    }
    ASSERT_EQ(storable_libxml_file(path.c_str()).write(objects), 1);

    storable_libxml_file reader(path.c_str());
    ASSERT_EQ(reader.read(true), 1);
    ASSERT_EQ(reader.objects.count, 3);
    std::unique_ptr<VScaledPart> read(dynamic_cast<VScaledPart*>(reader.objects.get_current()));
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->lines.count, 2);
    EXPECT_TRUE(samePoints(pointsOf(*linesOf(*read)[0]), rectangle(-6, -6, 6, 6)));

    // Line ids differ with the merge, and the random attribute at every write.
    auto comparable = [](const VBaseScaledPart& p) {
        std::vector<std::string> records;
        for (const std::string& record : recordsOf(*p.write_attributes(), true)) {
            // rfind from position 0 works as a prefix test. nlines does not match and stays in the
            // comparison, so a lost line would still show.
            if (record.rfind("entropy_f", 0) != 0 && record.rfind("line[", 0) != 0) {
                records.push_back(record);
            }
        }
        return records;
    };
    EXPECT_EQ(comparable(*read), comparable(part));
}

TEST(ScaledPartMirror, TheTwinIsTheMirrorImage) {
    VPart source_parent, twin_parent;
    source_parent.twin = &twin_parent;
    twin_parent.twin = &source_parent;
    twin_parent.mirrored = 1;
    twin_parent.setName("P");
    VScaledPart source;
    source.parent = &source_parent;
    source.size = 8;
    source.mat_type_id = 5;
    source.addToTally(2);
    source.ident.setPartName("P");
    addLine(source, {{-5, -5, 0}, {5, -5, 0}, {5, 5, 0}, {-5, 5, 0}}, closed | border);
    source.anchor_point = {3, 4, 2};
    source.anchor_axis1 = {1, 1, 1};

    std::unique_ptr<VScaledPart> twin(source.makeMirroredTwin());
    ASSERT_EQ(twin->lines.count, 1);
    // Negating x alone would turn the ring the other way round. The expected points keep the first
    // one, now 5, -5, and list the rest backwards, so the ring still runs counter-clockwise.
    EXPECT_TRUE(
        samePoints(pointsOf(*twin->lines.get_current()), {{5, -5, 0}, {5, 5, 0}, {-5, 5, 0}, {-5, -5, 0}}));
    EXPECT_TRUE(nearPoint(twin->anchor_point, {-3, 4, 0}, 0));
    EXPECT_TRUE(nearPoint(twin->anchor_axis1, {-1, 1, 0}, 0));
    EXPECT_EQ(twin->twin, &source);
    EXPECT_EQ(source.twin, twin.get());
    EXPECT_EQ(twin->parent, &twin_parent);
    EXPECT_EQ(twin->ident.mirrored, 1);
    EXPECT_EQ(twin->size, 8);
    EXPECT_EQ(twin->ident.size, 8);
    EXPECT_EQ(twin->getTally(), 2);
    // Size and tally carry over, but the twin has 0 here despite the 5 in the source.
    EXPECT_EQ(twin->mat_type_id, 0);
    EXPECT_TRUE(twin->lines.get_current()->hasFlag(out));
}

// A file may name objects of any class and claim any count; none of it may reach the sanitizers.
TEST(ScaledPartHostile, CountsAndIdsOfOtherClassesAreRefused) {
    VBaseScaledPart other;
    VBasePart notALine;
    auto* line = new VPolyline;
    storable_attr_list attributes;
    // The claimed count is far beyond the four line entries present. Index 1999999999 below is
    // still within it, so a range check alone would not reject that entry.
    attributes.add_int("nlines", 2000000000);
    attributes.add_pointer("parent", line);
    attributes.add_pointer("line", &other, 0);
    attributes.add_pointer("line", line, 5);
    attributes.add_pointer("line", &notALine, 1999999999);
    {
        // Destroyed before the load, so its id names an object that no longer exists.
        VPolyline gone;
        attributes.add_pointer("line", &gone, 7);
    }
    testing::internal::CaptureStderr();
    auto part = loaded<VBaseScaledPart>(attributes);
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_EQ(part->parent, nullptr);
    EXPECT_EQ(linesOf(*part), (std::vector<VPolyline*>{line}));
    // One message is for the parent, which names a line, and one each for line entries 0, 7 and
    // 1999999999. Indexes that are simply absent are not reported.
    EXPECT_EQ(messages,
              "FAILED restore connection to parent!\n"
              "FAILED restore connection to line!\n"
              "FAILED restore connection to line!\n"
              "FAILED restore connection to line!\n");
}

TEST(ScaledPartHostile, MirroringWithoutAParentTwin) {
    VBasePart lonely;
    VScaledPart orphan, child;
    child.parent = &lonely;
    addLine(orphan, rectangle(0, 0, 2, 2), closed);
    addLine(child, rectangle(0, 0, 2, 2), closed);
    // Only child has the mark set, yet both twins are expected to have 0: without a twin of the
    // parent, the mark is not copied from the source.
    child.ident.mirrored = 1;
    for (VScaledPart* source : {&orphan, &child}) {
        std::unique_ptr<VScaledPart> twin(source->makeMirroredTwin());
        EXPECT_EQ(twin->parent, nullptr);
        EXPECT_EQ(twin->ident.mirrored, 0);
        EXPECT_EQ(twin->twin, source);
        EXPECT_EQ(twin->lines.count, 1);
    }
}

}  // namespace
