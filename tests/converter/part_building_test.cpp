// Part building over cleaned lines: outlines, inner lines, orphans, finishing, sort and size.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "converter/line_cleanup.h"
#include "converter/part_building.h"
#include "tests/converter/cnv_pass_testing.h"

namespace {

class CnvParts : public CnvPassTest {
  protected:
    // Builds parts from the lines (shrunk copies made first), catching what part building says.
    point3d build(const std::vector<VCnvPolyline*>& lines) {
        load(lines);
        // Containment is tested with the shrunk copies, so they must exist before cnvBuildParts
        // runs, and the lines must be loaded before they can be copied.
        cnvBuildShrunkCopies();
        testing::internal::CaptureStderr();
        const point3d size = cnvBuildParts();
        said = testing::internal::GetCapturedStderr();
        return size;
    }

    std::vector<CnvPart*> parts() const {
        std::vector<CnvPart*> found;
        cnvForEach(g_cnv_parts, [&found](CnvPart& part) { found.push_back(&part); });
        return found;
    }

    std::string said;
};

void expectPoint(const point3d& actual, const point3d& expected) {
    EXPECT_TRUE(samePoints({actual}, {expected}));
}

TEST_F(CnvParts, NoLinesGiveNoPartsAndNoMessage) {
    expectPoint(build({}), {0, 0, 0});
    EXPECT_EQ(said, "");
    EXPECT_EQ(g_cnv_parts.count, 0);
    EXPECT_EQ(g_orphan_lines.count, 0);
}

TEST_F(CnvParts, OpenLinesAloneAreOrphansInReverseOrder) {
    VCnvPolyline* a = newCnvLine({{0, 0, 0}, {10, 0, 0}});
    VCnvPolyline* b = newCnvLine({{0, 5, 0}, {10, 5, 0}, {10, 9, 0}});
    expectPoint(build({a, b}), {0, 0, 0});
    EXPECT_THAT(linesOf(g_orphan_lines), testing::ElementsAre(b, a));
    // The messages follow the order of the orphan list: b with 3 points, then a with 2. The two
    // escapes together are one letter in UTF-8.
    EXPECT_EQ(said, "Linha orf\xc3\xa3, com 3 pts\nLinha orf\xc3\xa3, com 2 pts\n");
    EXPECT_EQ(g_cnv_parts.count, 0);
}

TEST_F(CnvParts, OnlyAreasOfAHundredOrMoreBecomeOutlines) {
    struct Row {
        double width;
        int parts;
    };
    // 9.99 by 10 is 99.9, just short of an outline, and 10 by 10 is exactly 100, which is enough.
    // The line that starts no part is left as an orphan.
    for (const Row& row : {Row{9.99, 0}, Row{10, 1}}) {
        build({newCnvLine(rectangle(0, 0, row.width, 10))});
        EXPECT_EQ(g_cnv_parts.count, row.parts) << row.width;
        EXPECT_EQ(g_orphan_lines.count, 1 - row.parts) << row.width;
        TearDown();
    }
    VCnvPolyline* outline = newCnvLine(rectangle(0, 0, 50, 50));
    // The same 99.9 inside an outline is no orphan but an inner line of that part.
    VCnvPolyline* small = newCnvLine(rectangle(10, 10, 19.99, 20));
    build({small, outline});
    ASSERT_EQ(g_cnv_parts.count, 1);
    EXPECT_THAT(linesOf(parts()[0]->lines), testing::ElementsAre(small, outline));
}

TEST_F(CnvParts, PartsInHolesAndRepeatedOutlinesBecomeInnerLines) {
    VCnvPolyline* outer = newCnvLine(rectangle(0, 0, 100, 100), 1, 1);
    VCnvPolyline* hole = newCnvLine(rectangle(20, 20, 80, 80), 1, 2);
    VCnvPolyline* inHole = newCnvLine(rectangle(30, 30, 70, 70), 1, 3);
    VCnvPolyline* again = newCnvLine(rectangle(0, 0, 100, 100), 1, 4);
    VCnvPolyline* open = newCnvLine({{40, 50, 0}, {60, 50, 0}}, 1, 5);
    VCnvPolyline* away = newCnvLine({{500, 50, 0}, {600, 50, 0}}, 1, 6);
    // again and outer cover the same square; again comes earlier in the input and becomes the
    // outline, and outer then counts as inside it. With hole, inHole and open that makes five
    // lines in one part.
    const point3d size = build({inHole, hole, open, again, outer, away});
    ASSERT_EQ(g_cnv_parts.count, 1);
    const CnvPart& part = *parts()[0];
    EXPECT_EQ(part.outline, again) << "the first of the largest outlines is taken first";
    EXPECT_EQ(part.lines.count, 5);
    EXPECT_THAT(linesOf(g_orphan_lines), testing::ElementsAre(away));
    expectPoint(part.box_min, {0, 0, 0});
    expectPoint(part.box_max, {100, 100, 0});
    expectPoint(size, {100, 100, 0});
}

TEST_F(CnvParts, FinishedPartsEndWithTheirOutlineTheOnlyLineMarkedOut) {
    VCnvPolyline* first = newCnvLine(rectangle(0, 100, 10, 110), 1, 2);
    VCnvPolyline* second = newCnvLine(rectangle(20, 0, 30, 10), 1, 1);
    VCnvPolyline* inner = newCnvLine({{21, 5, 0}, {29, 5, 0}}, 2, 3);
    // Set beforehand to show that finishing also clears a mark on an inner line.
    inner->out = true;
    const point3d size = build({first, second, inner});
    ASSERT_EQ(g_cnv_parts.count, 2);
    EXPECT_EQ(parts()[0]->outline, second) << "sorted by outline id";
    EXPECT_THAT(linesOf(parts()[0]->lines), testing::ElementsAre(inner, second));
    for (CnvPart* part : parts()) {
        for (VCnvPolyline* line : linesOf(part->lines)) {
            EXPECT_EQ(line->out, line == part->outline);
        }
    }
    // The size is the last part's box_max minus the first part's box_min in sorted order. The part
    // of second comes first with its corner at 20, 0, so x comes out as -10.
    expectPoint(size, {10 - 20, 110 - 0, 0});
    EXPECT_EQ(said, "Part w/ area 100.0\nPart w/ area 100.0\n");
}

TEST_F(CnvParts, RightEdgesLessThanOneApartKeepTheirOrder) {
    VPrefs settings;
    settings.sort_parts = true;
    g_cnv_prefs = &settings;
    VCnvPolyline* a = newCnvLine(rectangle(40.5, 0, 50.5, 10), 1, 2);
    VCnvPolyline* b = newCnvLine(rectangle(40, 20, 50, 30), 1, 1);
    VCnvPolyline* c = newCnvLine(rectangle(0, 40, 10, 50), 1, 3);
    // The right edges are 50.5, 50 and 10. c goes first; a and b differ by 0.5 and count as equal,
    // so a stays ahead although its edge is further right and its id is higher. The size is 50 - 0
    // and 30 - 40.
    const point3d size = build({a, b, c});
    ASSERT_EQ(g_cnv_parts.count, 3);
    EXPECT_EQ(parts()[0]->outline, c);
    EXPECT_EQ(parts()[1]->outline, a);
    EXPECT_EQ(parts()[2]->outline, b);
    expectPoint(size, {50, -10, 0});
}

TEST(CnvPartsCompare, ComparatorsFollowTheListSortConvention) {
    VCnvPolyline open(2, rectangle(0, 0, 1, 1).data());
    VCnvPolyline big(5, rectangle(0, 0, 20, 20).data());
    VCnvPolyline small(5, rectangle(0, 0, 10, 10).data());
    for (VCnvPolyline* line : {&open, &big, &small}) {
        line->area();
    }
    // A result of 1 puts the first argument after the second. The larger area therefore sorts to
    // the front, and the open line goes behind the closed one.
    EXPECT_EQ(cnvCompareByArea(&open, &big), 1);
    EXPECT_EQ(cnvCompareByArea(&big, &open), -1);
    EXPECT_EQ(cnvCompareByArea(&small, &big), 1);
    EXPECT_EQ(cnvCompareByArea(&big, &small), -1);
    EXPECT_EQ(cnvCompareByArea(&big, &big), 0);
    CnvPart left;
    CnvPart right;
    // 10.9 and 12.5 are 1.6 apart and get an order, the smaller first; with 11.8 below, the
    // distance is 0.9 and they compare as equal.
    left.box_max.x = 10.9;
    right.box_max.x = 12.5;
    EXPECT_EQ(cnvComparePartRight(&right, &left), 1);
    EXPECT_EQ(cnvComparePartRight(&left, &right), -1);
    right.box_max.x = 11.8;
    EXPECT_EQ(cnvComparePartRight(&right, &left), 0);
    EXPECT_FALSE(cnvPartContainsLine(left, &small)) << "no outline";
    EXPECT_FALSE(cnvLineEnclosesPart(left, &big)) << "no lines";
}

// Part building's placing walked the plain way, over every part from the cursor round, on copies of
// the lines (in the sorted order): for each line by id, the id of the outline of the part that took
// it, -1 for an orphan.
std::map<int, int> plainPlacing(const std::vector<VCnvPolyline*>& sorted) {
    std::vector<CnvPart> parts;
    // Index of the part that took the last line. With the cursor at 2 of 5 parts, the next line is
    // offered to 2, 3, 4, 0 and 1, so the first taker depends on where earlier lines went. A newly
    // made part does not move the cursor.
    size_t cursor = 0;
    std::map<int, CnvPart*> partOf;
    const auto offer = [&](VCnvPolyline* line, auto take) {
        for (size_t i = 0; i < parts.size(); ++i) {
            const size_t at = (cursor + i) % parts.size();
            if (take(parts[at])) {
                cursor = at;
                partOf[line->id] = &parts[at];
                return true;
            }
        }
        return false;
    };
    // partOf keeps addresses of elements, so the vector must not reallocate. A line starts at most
    // one part, so this capacity is enough.
    parts.reserve(sorted.size());
    std::vector<VCnvPolyline*> pending;
    for (VCnvPolyline* line : sorted) {
        if (!line->isClosed() || line->area() < 100) {
            // Open and small lines wait until the outlines are placed; otherwise a line could be
            // tried before its part exists.
            pending.push_back(line);
        } else if (!offer(line, [line](CnvPart& part) {
                       if (cnvPartContainsLine(part, line->shrunk)) {
                           part.lines.append(line);
                           return true;
                       }
                       if (cnvLineEnclosesPart(part, line->shrunk)) {
                           part.lines.append(line);
                           // The previous outline stays among the lines and becomes an inner line.
                           part.outline = line;
                           return true;
                       }
                       return false;
                   })) {
            parts.emplace_back();
            parts.back().lines.append(line);
            parts.back().outline = line;
            partOf[line->id] = &parts.back();
        }
    }
    for (VCnvPolyline* line : pending) {
        // Lines held back can only join a part that contains them; here they never become an
        // outline, even when they surround a part.
        if (!offer(line, [line](CnvPart& part) {
                if (!cnvPartContainsLine(part, line->shrunk)) {
                    return false;
                }
                part.lines.append(line);
                return true;
            })) {
            partOf[line->id] = nullptr;
        }
    }
    std::map<int, int> outlineOf;
    for (const auto& [id, part] : partOf) {
        // Outline ids are looked up only now, because a later line may have replaced a part's
        // outline after earlier lines were recorded.
        outlineOf[id] = part ? part->outline->id : -1;
    }
    return outlineOf;
}

// Crowded, nested and overlapping rectangles and open lines, where many parts could take each line:
// the index of outline boxes leaves the choice to the walk order, as a walk over every part does.
TEST_F(CnvParts, IndexOfOutlineBoxesTakesThePartsAPlainWalkTakes) {
    std::mt19937 engine(5);
    std::uniform_real_distribution<double> at(0, 500);
    std::uniform_real_distribution<double> size(3, 60);
    std::vector<VCnvPolyline*> lines;
    // Every fourth line is an open diagonal, which makes 300 rectangles and 100 open lines. Sides
    // from 3 to 60 put areas on both sides of the limit of 100.
    for (int id = 0; id < 400; ++id) {
        const double x = at(engine), y = at(engine), w = size(engine), h = size(engine);
        lines.push_back(id % 4 == 3 ? newCnvLine({{x, y, 0}, {x + w, y + h, 0}}, 1, id)
                                    : newCnvLine(rectangle(x, y, x + w, y + h), 1, id));
    }
    load(lines);
    cnvBuildShrunkCopies();
    std::vector<std::unique_ptr<VCnvPolyline>> copies;
    col_list<VCnvPolyline> copyList;
    for (VCnvPolyline* line : lines) {
        // The plain walk gets copies, since the expected result is worked out before cnvBuildParts
        // changes the originals. Lines are matched by id afterwards. The copy points to the same
        // shrunk shape as its original.
        copies.emplace_back(new VCnvPolyline(*line));
        copies.back()->shrunk = line->shrunk;
        copies.back()->area();
        copyList.append(copies.back().get());
    }
    copyList.sort(cnvCompareByArea);
    const std::map<int, int> expected = plainPlacing(linesOf(copyList));
    testing::internal::CaptureStderr();
    cnvBuildParts();
    testing::internal::GetCapturedStderr();
    std::map<int, int> placed;
    cnvForEach(g_cnv_parts, [&placed](CnvPart& part) {
        cnvForEach(part.lines, [&placed, &part](VCnvPolyline& line) { placed[line.id] = part.outline->id; });
    });
    cnvForEach(g_orphan_lines, [&placed](VCnvPolyline& line) { placed[line.id] = -1; });
    EXPECT_EQ(placed, expected);
    // These two checks keep the comparison from passing on a trivial drawing: many parts must
    // arise and some lines must stay orphans.
    EXPECT_GT(g_cnv_parts.count, 50);
    EXPECT_GT(g_orphan_lines.count, 0);
}

}  // namespace
