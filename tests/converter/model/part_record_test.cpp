// The part record: defaults, the rotation entries in files and in both forms, the stored form,
// twins, the searches and the operations handed to the scaled parts.
#include "converter/model/vbase_part.h"
#include "converter/model/vbase_scaled_part.h"

#include "tests/converter/model/model_testing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace {

using namespace polyline_flag;

std::string valueOf(const storable_attr_list& attributes, const char* name, int index = -1) {
    const storable_attr* attr = const_cast<storable_attr_list&>(attributes).find(name, index);
    return attr ? attr->value : "<none>";
}

// Walks backwards from first->prev, which is the last node because the list is circular, and puts
// each name in front of the text so far. The names therefore read in stored order, each followed
// by a space. The list must not be empty, and an n above its count would wrap round and repeat
// names.
std::string lastNames(const storable_attr_list& attributes, int n) {
    std::string names;
    const col_list_node* node = attributes.first->prev;
    for (int i = 0; i < n; ++i, node = node->prev) {
        names = storable_attr_list::data_of(node)->name + " " + names;
    }
    return names;
}

// The parent link is set by hand here, beside the append. The test bodies never delete the result;
// the part holds it in its list from here on.
VBaseScaledPart* addScaled(VBasePart& part, double size) {
    auto* scaled = new VBaseScaledPart;
    scaled->size = size;
    scaled->parent = &part;
    part.scaled_parts.append(scaled);
    return scaled;
}

// Copies the entry out of its pointer, so an unset slot becomes nullopt and can be compared
// without dereferencing null.
std::optional<point3d> entry(const VBasePart& part, int index) {
    return part.rotation[index] ? std::optional<point3d>(*part.rotation[index]) : std::nullopt;
}

TEST(PartRecord, Defaults) {
    // The address is only a marker that the test compares; nothing here reads through it.
    VBasePart part(reinterpret_cast<VBaseModel*>(0x10));
    EXPECT_EQ(part.mult, 1.0);
    EXPECT_EQ(part.base_size, -1.0);
    EXPECT_EQ(part.spare_value, -1e9);
    EXPECT_EQ(part.model, reinterpret_cast<VBaseModel*>(0x10));
    EXPECT_EQ(part.name, nullptr);
    EXPECT_EQ(part.rotation[0], nullptr);
    EXPECT_EQ(part.scaled_parts.count, 0);
    EXPECT_FALSE(part.has_rotation || part.pattern_align || part.parity || part.mirrored || part.sp_layer);
    VPart plain;
    EXPECT_EQ(plain.model, nullptr);
    EXPECT_STREQ(plain.get_class().name, "part");
}

TEST(PartRecord, WritesItsAttributesInOrder) {
    VBasePart base;
    // The layer is not stored as it stands: 5 is written as 37, and
    // ReadsTheRestAndLeavesMissingFieldsAlone reads 37 back as 5.
    base.sp_layer = 5;
    std::unique_ptr<storable_attr_list> written = base.write_attributes();
    // Unset entries are still written, as zero vectors. The tolerance of 90 that goes with them is
    // the value at which reading ignores both rotations, so the pair reads back as no rotation.
    EXPECT_EQ(valueOf(*written, "rotation", 0), "(0.000000,0.000000,0.000000)");
    EXPECT_EQ(valueOf(*written, "rotation", 1), "(0.000000,0.000000,0.000000)");
    EXPECT_EQ(valueOf(*written, "rot_tolerance"), "90.000000");
    EXPECT_EQ(valueOf(*written, "sp_layer"), "37");
    EXPECT_EQ(valueOf(*written, "name"), "<none>");  // no empty text for a missing name
    EXPECT_EQ(valueOf(*written, "type"), "<none>");
    EXPECT_EQ(lastNames(*written, 6), "sp_layer nest_aux nest_group nesting_margin pattern_align geom_hint ");
    const int freeze = std::stoi(valueOf(*written, "freeze_temp_K"));
    const int boil = std::stoi(valueOf(*written, "boil_temp_K"));
    EXPECT_TRUE(freeze >= 249 && freeze <= 348) << freeze;
    EXPECT_TRUE(boil - freeze >= 10 && boil - freeze <= 209) << boil;

    VPart part;
    part.setName("N");
    part.custom = strdup("c");
    written = part.write_attributes();
    // A VPart puts its rotation entries at the very end, behind the custom text, and with no entry
    // set its tolerance is 0 where the VBasePart above wrote 90.
    EXPECT_EQ(lastNames(*written, 4), "custom rotation rotation rot_tolerance ");
    EXPECT_EQ(valueOf(*written, "rot_tolerance"), "0.000000");
    EXPECT_EQ(valueOf(*written, "rotation", 0), "(0.000000,0.000000,0.000000)");
    EXPECT_EQ(storable_attr_list::data_of(written->first)->name, "name");
}

TEST(PartRecord, AngleEntriesTravelAsDirections) {
    VPart part;
    // In the angle form x is the angle in degrees and y the cosine of the tolerance. So x = 30 is
    // stored as the direction (cos 30, sin 30) = (0.866025, 0.5), and y = cos 10 as a
    // rot_tolerance of 10. Reading turns both back.
    part.setRotation({30, std::cos(10 * M_PI / 180), 0}, 0);
    std::unique_ptr<storable_attr_list> written = part.write_attributes();
    EXPECT_EQ(valueOf(*written, "rotation", 0), "(0.866025,0.500000,0.000000)");
    EXPECT_EQ(valueOf(*written, "rot_tolerance"), "10.000000");
    VPart read;
    read.read_attributes(*written);
    ASSERT_TRUE(entry(read, 0));
    EXPECT_TRUE(nearPoint(*entry(read, 0), {30, std::cos(10 * M_PI / 180), 0}, 1e-6)) << *entry(read, 0);
    // An unset slot must come back unset, not as an entry of zeros.
    EXPECT_FALSE(entry(read, 1));
    EXPECT_TRUE(read.has_rotation);
}

// The direction-form entries a VBasePart reads from its rotation attributes.
TEST(PartRecord, ReadsRotationEntries) {
    const double deg = M_PI / 180;
    // An empty optional means that the attribute is left out of the list altogether, which is a
    // different input from a stored zero.
    struct Stored {
        std::optional<point3d> r0, r1, stretch;
        std::optional<double> tolerance;
    };
    // Expected entries carry the tolerance in z: 90.5 ends up there, while exactly 90 drops both
    // rotations. A stretch replaces the rotations, and its own z gives way to the tolerance, or to
    // 0 without one: (2, 3, 9) becomes (2, 3, 0). Directions that are opposite or up to 3 degrees
    // apart collapse into the first; at 4 degrees both stay. A lone index 1 moves to slot 0 when
    // it is (0, 1, 0) and vanishes when it is (1, 0, 0).
    const struct {
        const char* what;
        Stored stored;
        std::optional<point3d> e0, e1;
    } cases[] = {
        {"tolerance 90 ignores the rotations", {point3d{1, 0, 0}, point3d{0, 1, 0}, {}, 90.0}, {}, {}},
        {"tolerance 90.5 is their tolerance",
         {point3d{1, 0, 0}, point3d{0, 1, 0}, {}, 90.5},
         point3d{1, 0, 90.5},
         point3d{0, 1, 90.5}},
        {"stretch wins", {point3d{0, 1, 0}, point3d{1, 1, 0}, point3d{2, 3, 0}, 7.0}, point3d{2, 3, 7}, {}},
        {"stretch without tolerance", {{}, {}, point3d{2, 3, 9}, {}}, point3d{2, 3, 0}, {}},
        {"opposite directions", {point3d{1, 0, 0}, point3d{-1, 0, 0}, {}, {}}, point3d{1, 0, 0}, {}},
        {"2 degrees apart",
         {point3d{1, 0, 0}, point3d{std::cos(2 * deg), std::sin(2 * deg), 0}, {}, {}},
         point3d{1, 0, 0},
         {}},
        {"3 degrees apart",
         {point3d{1, 0, 0}, point3d{std::cos(3 * deg), std::sin(3 * deg), 0}, {}, {}},
         point3d{1, 0, 0},
         {}},
        {"4 degrees apart",
         {point3d{1, 0, 0}, point3d{std::cos(4 * deg), std::sin(4 * deg), 0}, {}, {}},
         point3d{1, 0, 0},
         point3d{std::cos(4 * deg), std::sin(4 * deg), 0}},
        {"only index 1, upright", {{}, point3d{0, 1, 0}, {}, {}}, point3d{0, 1, 0}, {}},
        {"only index 1, flat", {{}, point3d{1, 0, 0}, {}, {}}, {}, {}},
        {"no rotations", {{}, {}, {}, {}}, {}, {}},
    };
    for (const auto& c : cases) {
        storable_attr_list attributes;
        if (c.stored.r0)
            attributes.add_point3d("rotation", *c.stored.r0, 0);
        if (c.stored.r1)
            attributes.add_point3d("rotation", *c.stored.r1, 1);
        if (c.stored.stretch)
            attributes.add_point3d("stretch", *c.stored.stretch);
        if (c.stored.tolerance)
            attributes.add_double("rot_tolerance", *c.stored.tolerance);
        VBasePart part;
        // A stale entry in slot 1 that matches no expected value. Reading has to clear or replace
        // it in each case, even when the list holds no rotation at all.
        part.setRotation({5, 5, 5}, 1);
        part.read_attributes(attributes);
        for (int i = 0; i < 2; ++i) {
            const std::optional<point3d>& wanted = i == 0 ? c.e0 : c.e1;
            // Presence is asserted first, because the comparison below dereferences the entry.
            ASSERT_EQ(entry(part, i).has_value(), wanted.has_value()) << c.what << " entry " << i;
            if (wanted) {
                EXPECT_TRUE(nearPoint(*entry(part, i), *wanted, 1e-6)) << c.what << " " << *entry(part, i);
            }
        }
    }
}

TEST(PartRecord, AngleFormConversions) {
    // The angle is taken within a half turn and snapped near its ends. (-1, 0.001) lies at about
    // 179.94 degrees and gives 180; (-1, -0.001) lies at about -179.94, is the same line as 0.06,
    // and gives 0. The z tolerance becomes its cosine, so 60 gives 0.5 and 0 gives 1. The first
    // row is an exception: (0, 90) gives all zeros, not an angle of 90.
    const struct {
        point3d direction;
        point3d angle;
    } cases[] = {
        {{0, 90, 4}, {0, 0, 0}},       {{0, 1, 0}, {90, 1, 0}},    {{-1, 0.001, 60}, {180, 0.5, 0}},
        {{1, -0.001, 0}, {180, 1, 0}}, {{1, 0.001, 0}, {0, 1, 0}}, {{-1, -0.001, 0}, {0, 1, 0}},
    };
    for (const auto& c : cases) {
        point3d converted = c.direction;
        VPart::angleFromDirection(converted);
        EXPECT_TRUE(nearPoint(converted, c.angle, 1e-12)) << c.direction << " gave " << converted;
    }
    // An all-zero point stays all zero. Treated as an ordinary angle of 0 it would have become the
    // direction (1, 0).
    point3d origin;
    VPart::directionFromAngle(origin);
    EXPECT_TRUE(nearPoint(origin, {}, 0));
}

TEST(PartRecord, ReadsTheRestAndLeavesMissingFieldsAlone) {
    storable_attr_list stored;
    stored.add_string("name", " Wing ");
    stored.add_int("sp_layer", 37);
    stored.add_string("custom", "x");
    VBasePart part;
    // The list below holds no type, so this text must be gone after reading, just like custom2.
    // Only sp_layer shows the other behaviour: a missing number leaves the field as it was.
    part.setType("kept?");
    part.custom2 = strdup("old");
    part.read_attributes(stored);
    EXPECT_STREQ(part.name, "Wing");
    EXPECT_EQ(part.type, nullptr);  // not the name's copy
    EXPECT_EQ(part.sp_layer, 5);
    EXPECT_STREQ(part.custom, "x");
    EXPECT_EQ(part.custom2, nullptr);

    // With nothing stored at all, the layer set by hand survives while the name read a moment ago
    // is cleared.
    storable_attr_list bare;
    part.sp_layer = 3;
    part.read_attributes(bare);
    EXPECT_EQ(part.sp_layer, 3);
    EXPECT_EQ(part.name, nullptr);
}

TEST(PartRecord, ResolvesTheScaledPartsTheFileNames) {
    // Both are heap objects because the part keeps them in its list once they are resolved, and
    // the test never deletes them.
    auto* a = new VBaseScaledPart;
    auto* c = new VScaledPart;
    VPolyline notAScaledPart;
    storable_attr_list stored;
    // The stored count is far above the four pointers that follow. It must neither add failures of
    // its own nor decide how many entries are looked for.
    stored.add_int("nscaled", 2000000000);
    stored.add_pointer("scaled", a, 0);
    stored.add_pointer("scaled", &notAScaledPart, 1);
    {
        // This part is destroyed at the end of the block, so its stored pointer names no live
        // object by the time the pointers are resolved.
        VBaseScaledPart gone;
        stored.add_pointer("scaled", &gone, 2);
    }
    stored.add_pointer("scaled", c, 3);
    VPart part;
    part.read_attributes(stored);
    // Two messages are expected, one for the polyline, which is live but of the wrong type, and
    // one for the destroyed part. The good entries on either side of them are still connected, in
    // stored order.
    testing::internal::CaptureStderr();
    part.resolve_pointers();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "FAILED restore connection to parts!\nFAILED restore connection to parts!\n");
    ASSERT_EQ(part.scaled_parts.count, 2);
    EXPECT_EQ(part.scaled_parts.get_current(), a);
    EXPECT_EQ(part.scaled_parts.get_next(1), c);
}

TEST(PartRecord, FindsVariantsBySize) {
    VBasePart part;
    EXPECT_EQ(part.findScaledPartBySize(-1), nullptr);
    VBaseScaledPart* first = addScaled(part, 3);
    VBaseScaledPart* second = addScaled(part, 4);
    part.scaled_parts.seek(second);
    // A size that no variant has gives null and leaves the cursor where it was.
    EXPECT_EQ(part.findScaledPartBySize(7), nullptr);
    EXPECT_EQ(part.scaled_parts.get_current(), second);
    // Size -1 asks for the base size. While base_size is itself -1 the answer is the first
    // variant, and the cursor stays on the second.
    EXPECT_EQ(part.findScaledPartBySize(-1), first);
    EXPECT_EQ(part.scaled_parts.get_current(), second);
    // With a real base size, -1 finds the variant of size 4. A match by size moves the cursor to
    // the variant found, unlike the fallback above, so callers that walk the list have to expect
    // it.
    part.base_size = 4;
    part.scaled_parts.seek(first);
    EXPECT_EQ(part.findScaledPartBySize(-1), second);
    EXPECT_EQ(part.scaled_parts.get_current(), second);
    EXPECT_EQ(part.findScaledPartBySize(3), first);
    EXPECT_EQ(part.scaled_parts.get_current(), first);
}

TEST(PartRecord, NamesTypesAndRotationSetters) {
    VBasePart part;
    // White space is trimmed at both ends but kept inside. A name of blanks becomes an empty text,
    // whereas a null name stays null.
    const struct {
        const char* given;
        const char* name;
    } names[] = {{"  Front  ", "Front"}, {"   ", ""}, {"\tA B\n", "A B"}, {nullptr, nullptr}};
    for (const auto& n : names) {
        part.setName(n.given);
        if (n.name) {
            EXPECT_STREQ(part.name, n.name);
        } else {
            EXPECT_EQ(part.name, nullptr);
        }
    }
    part.setType("t");
    EXPECT_STREQ(part.type, "t");
    EXPECT_NE(part.setRotation({1, 0, 0}, 1), nullptr);
    EXPECT_TRUE(part.has_rotation);
    // A point this close to zero counts as no rotation: the slot is emptied, null is returned, and
    // has_rotation falls back because slot 0 was never set.
    EXPECT_EQ(part.setRotation({0, 0, 5e-7}, 1), nullptr);
    EXPECT_FALSE(part.has_rotation);
}

TEST(PartRecord, TwinsMirrorAndLinkBothWays) {
    VPart twinOfTwin, twin;  // destroyed after the part whose link they take over
    VBasePart part;
    part.setName("P");
    part.parity = 1;
    part.setRotation({30, 1, 0}, 0);
    part.fillMirroredTwin(&twin);
    EXPECT_EQ(twin.mirrored, 1);
    EXPECT_STREQ(twin.name, "P");
    // The twin needs its own copy of the text, not the same pointer.
    EXPECT_NE(twin.name, part.name);
    // Mirroring negates the angle, 30 to -30, and sets the mirrored flag. Mirroring the twin again
    // undoes both, as the last two checks show.
    EXPECT_EQ(twin.rotation[0]->x, -30);
    EXPECT_EQ(part.twin, &twin);
    EXPECT_EQ(twin.twin, &part);
    twin.fillMirroredTwin(&twinOfTwin);
    EXPECT_EQ(twinOfTwin.mirrored, 0);
    EXPECT_EQ(twinOfTwin.rotation[0]->x, 30);
}

// A twin that goes must not leave its partner naming freed memory.
TEST(PartRecord, ADeletedPartClearsItsTwinsLink) {
    VPart part;
    addLine(*addScaled(part, 1), rectangle(0, 0, 1, 1), closed);
    VPart* twin = VPart::makeMirroredTwin(part);
    EXPECT_EQ(twin->scaled_parts.count, 1);
    // The copied variant has to point to the twin; a parent copied unchanged would still name the
    // source part.
    EXPECT_EQ(twin->scaled_parts.get_current()->parent, twin);
    EXPECT_EQ(part.twin, twin);
    delete twin;
    EXPECT_EQ(part.twin, nullptr);
}

TEST(PartRecord, RotateTurnsEntriesAndVariants) {
    VBasePart part;
    part.setRotation({30, 1, 0}, 0);
    VBaseScaledPart* scaled = addScaled(part, 1);
    VPolyline* line = addLine(*scaled, {{1, 0, 0}, {2, 0, 0}});
    // The part takes radians, while its entries and the variants' rotation_angle are in degrees: a
    // quarter turn adds 90 to the 30 already there. The points turn counter-clockwise, (1, 0) to
    // (0, 1).
    part.rotate(M_PI / 2);
    EXPECT_EQ(part.rotation[0]->x, 120);
    EXPECT_NEAR(scaled->rotation_angle, 90, 1e-12);
    EXPECT_TRUE(samePoints(pointsOf(*line), {{0, 1, 0}, {0, 2, 0}}, 1e-12));
}

TEST(PartRecord, LargestExtentsKeepTheFirstOfEqualAreas) {
    VBasePart part;
    addLine(*addScaled(part, 1), rectangle(0, 0, 10, 10), closed | out);
    addLine(*addScaled(part, 2), rectangle(0, 0, 20, 5), closed | out);
    // Both variants have area 100, so the tie goes to whichever the search meets first. It starts
    // at the cursor, which now stands on the second, hence 20 by 5 and not 10 by 10.
    part.scaled_parts.seek(part.scaled_parts.get_next(1));
    const auto box = part.largestScaledExtents();
    EXPECT_TRUE(nearPoint(box.second, {20, 5, 0}, 0));
    addLine(*addScaled(part, 3), rectangle(0, 0, 50, 50), closed | out);
    EXPECT_TRUE(nearPoint(part.largestScaledExtents().second, {20, 5, 0}, 0));  // cached
}

TEST(PartRecord, HandsOperationsToEveryScaledPart) {
    VBasePart part;
    VBaseScaledPart* a = addScaled(part, 1);
    VBaseScaledPart* b = addScaled(part, 2);
    VPolyline* la = addLine(*a, rectangle(0, 0, 10, 10), closed | border | out);
    VPolyline* lb = addLine(*b, rectangle(10, 10, 20, 20), closed | border | out);
    part.scaled_parts.seek(b);
    // Each variant is centred on its own box, not on a common one, so the two squares end up on
    // top of each other.
    part.center();
    EXPECT_TRUE(samePoints(pointsOf(*lb), rectangle(-5, -5, 5, 5)));
    part.scale(2);
    EXPECT_TRUE(samePoints(pointsOf(*la), rectangle(-10, -10, 10, 10)));
    // Scaling made each square 20 by 20. An offset of 1 adds 1 on every side, giving 22 * 22 =
    // 484, and the filter keeps the corners and with them the area.
    part.applyOffset(1, false);
    part.filterLines(0.1, 0.1);
    EXPECT_NEAR(a->getOutline()->getArea(), 484, 1e-9);
    EXPECT_NEAR(b->getOutline()->getArea(), 484, 1e-9);
    double distance = 3;
    // The outline keeps its area of 484; an offset by 3 would have made it 28 * 28 = 784.
    part.applyOffsetRecord(&distance);
    EXPECT_NEAR(b->getOutline()->getArea(), 484, 1e-9);
    // None of the operations above may leave the cursor moved, although they reach all variants.
    EXPECT_EQ(part.scaled_parts.get_current(), b);
}

}  // namespace
