// The box, centre, centroid and length of VPolyline, and the box over several lines.
#include "converter/polyline/vpolyline.h"

#include "tests/converter/polyline/vpolyline_testing.h"

#include <gtest/gtest.h>

namespace {

using polyline_flag::closed;

// An aggregate, so expected corners can be written as nested brace lists and both corners can be
// returned as one value.
struct Box {
    point3d min;
    point3d max;
};

// Compares with a tolerance of 0, so expected corners have to be written exactly. On failure the
// message shows both boxes, which a plain bool would lose.
testing::AssertionResult sameBox(const point3d& min, const point3d& max, const Box& expected) {
    if (nearPoint(min, expected.min, 0) && nearPoint(max, expected.max, 0)) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << "got " << min << "-" << max << ", wanted " << expected.min << "-" << expected.max;
}

// The x range is 1 to 4 and the y range -1 to 6, taken from different points. Both corners get z 5
// from the first point, while 7 and 9 play no part. The centre is then ((1 + 4) / 2, (-1 + 6) / 2,
// 5) = (2.5, 2.5, 5).
TEST(VPolylineExtents, BoxCoversThePlaneAndTakesTheFirstPointsZ) {
    auto line = makeLine({{1, 2, 5}, {4, -1, 7}, {3, 6, 9}});
    point3d min, max;
    ASSERT_TRUE(line->getExtents(min, max, false));
    EXPECT_TRUE(sameBox(min, max, {{1, -1, 5}, {4, 6, 5}}));
    EXPECT_TRUE(sameBox(line->getMinCorner(), line->getMaxCorner(), {{1, -1, 5}, {4, 6, 5}}));
    EXPECT_TRUE(nearPoint(line->getCenter(), {2.5, 2.5, 5}, 0));
}

TEST(VPolylineExtents, CacheAnswersUntilResetOrForced) {
    auto line = makeLine({{0, 0, 0}, {2, 3, 0}});
    point3d min, max;
    line->getExtents(min, max, false);
    // A direct write to points does not tell the line that its box is stale. The unforced query
    // therefore still answers (2, 3), and only the forced one sees (8, 9).
    line->points[1] = {8, 9, 0};
    line->getExtents(min, max, false);
    EXPECT_TRUE(sameBox(min, max, {{0, 0, 0}, {2, 3, 0}}));
    line->getExtents(min, max, true);
    EXPECT_TRUE(sameBox(min, max, {{0, 0, 0}, {8, 9, 0}}));

    // After the reset even an unforced query scans again. The box shrinks as well as grows: the
    // old maximum (8, 9) gives way to (0, 1), so nothing of the earlier box is merged in.
    line->points[1] = {-4, 1, 0};
    line->resetExtents();
    line->getExtents(min, max, false);
    EXPECT_TRUE(sameBox(min, max, {{-4, 0, 0}, {0, 1, 0}}));
}

// Such a box looks like an empty cache, so it is scanned again at every query.
TEST(VPolylineExtents, ABoxAtMinusOneIsRecomputedEachTime) {
    auto line = makeLine({{-1, -1, 2}, {-1, -1, 3}});
    point3d min, max;
    ASSERT_TRUE(line->getExtents(min, max, false));
    EXPECT_TRUE(sameBox(min, max, {{-1, -1, 2}, {-1, -1, 2}}));
    // No reset and no forced query follow this write, yet the new point must show. The z of both
    // corners changes from 2 to 0 with the new first point.
    line->points[0] = {-2, -3, 0};
    ASSERT_TRUE(line->getExtents(min, max, false));
    EXPECT_TRUE(sameBox(min, max, {{-2, -3, 0}, {-1, -1, 0}}));
}

TEST(VPolylineExtents, ALineWithoutPointsHasNoBox) {
    VPolyline line;
    // Distinct non-zero starting values, so that any write to the outputs by a failing query would
    // show.
    point3d min{7, 7, 7}, max{8, 8, 8};
    EXPECT_FALSE(line.getExtents(min, max, false));
    EXPECT_FALSE(line.getExtents(min, max, true));
    EXPECT_TRUE(sameBox(min, max, {{7, 7, 7}, {8, 8, 8}}));
    // The corner getters return references. For a line without points they refer to the shared
    // g_origin_point, so the test compares addresses and then checks that the shared point still
    // holds zeros.
    EXPECT_EQ(&line.getMinCorner(), &g_origin_point);
    EXPECT_EQ(&line.getMaxCorner(), &g_origin_point);
    EXPECT_TRUE(nearPoint(g_origin_point, {0, 0, 0}, 0));
    EXPECT_TRUE(nearPoint(line.getCenter(), {0, 0, 0}, 0));

    // A forced query of a line that lost its points keeps the old box.
    auto emptied = makeLine({{1, 1, 0}, {2, 2, 0}});
    emptied->getExtents(min, max, false);
    // Only the count is cleared. box_min and box_max stay filled from the query before, so the
    // forced query has an old box it could spoil.
    emptied->npts = 0;
    EXPECT_FALSE(emptied->getExtents(min, max, true));
    EXPECT_TRUE(sameBox(emptied->box_min, emptied->box_max, {{1, 1, 0}, {2, 2, 0}}));
}

// A closed line with enough area gives its area centroid with z 0: the triangle yields ((0 + 6 +
// 0) / 3, (0 + 0 + 3) / 3) = (2, 1), although its points lie at z 9. With too little area the
// first point is returned with its own z; the thin triangle covers only 3 * 1e-7 / 2 = 1.5e-7.
// Open lines and lines without points give the origin.
TEST(VPolylineExtents, CentroidOfClosedLines) {
    const PointVector square = squareOf10();
    const PointVector clockwise(square.rbegin(), square.rend());
    const struct {
        const char* what;
        uint32_t flags;
        PointVector points;
        point3d centroid;
    } cases[] = {
        {"counter-clockwise square", closed, square, {5, 5, 0}},
        {"clockwise square", closed, clockwise, {5, 5, 0}},
        {"open line", 0, square, {0, 0, 0}},
        {"no points", closed, {}, {0, 0, 0}},
        {"two points", closed, {{3, 4, 5}, {6, 7, 8}}, {3, 4, 5}},
        {"no area", closed, {{3, 4, 5}, {6, 4, 0}, {9, 4, 0}}, {3, 4, 5}},
        {"area below the tolerance", closed, {{3, 4, 5}, {6, 4, 0}, {6, 4.0000001, 0}}, {3, 4, 5}},
        {"triangle", closed, {{0, 0, 9}, {6, 0, 9}, {0, 3, 9}}, {2, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto line = makeLine(c.points, c.flags);
        // The second call must repeat the first answer, also for the lines that fall back to the
        // first point or the origin.
        for (int call = 0; call < 2; ++call) {
            EXPECT_TRUE(nearPoint(line->getCentroid(), c.centroid, 1e-12));
        }
    }
    auto line = makeLine(square, closed);
    line->getCentroid();
    EXPECT_TRUE(nearPoint(line->centroid_cache, {5, 5, 0}, 1e-12));
}

// A closed line adds the way back to its first point: the square gives 40 instead of 30, and the
// pair 5 out and 5 back. Height is ignored, so the vertical line measures 0 although its ends are
// 10 apart.
TEST(VPolylineExtents, LengthIsMeasuredInThePlane) {
    const struct {
        const char* what;
        uint32_t flags;
        PointVector points;
        double length;
    } cases[] = {
        {"closed square", closed, squareOf10(), 40}, {"open square", 0, squareOf10(), 30},
        {"one point", closed, {{1, 2, 3}}, 0},       {"no points", 0, {}, 0},
        {"vertical", 0, {{0, 0, 0}, {0, 0, 10}}, 0}, {"closed pair", closed, {{0, 0, 0}, {3, 4, 0}}, 10},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(makeLine(c.points, c.flags)->getLength(), c.length) << c.what;
    }
}

// The box over several lines, taken both over a list and over an array.
class VPolylineSeveralLines : public testing::Test {
  protected:
    // The fixture owns the lines. The list and the array built in extents hold plain pointers to
    // them. GoogleTest creates a new fixture object for each test, so lines_ starts empty every
    // time.
    void add(const PointVector& points) { lines_.push_back(makeLine(points)); }

    // Runs both forms from the same starting values and checks that they agree.
    Box extents(point3d min, point3d max) {
        col_list<VPolyline> list;
        std::vector<VPolyline*> array;
        for (const auto& line : lines_) {
            list.append(line.get());
            array.push_back(line.get());
        }
        // Moves the cursor off the first entry, so that the later check proves listExtents put it
        // back there. With fewer than two entries there is no other position to start from.
        if (list.count > 1) {
            list.current = list.first->next;
        }
        // The starting values must be copied before listExtents runs, because it writes its result
        // into min and max.
        Box fromArray{min, max};
        VPolyline::arrayExtents(array.data(), int(array.size()), fromArray.min, fromArray.max);
        VPolyline::listExtents(list, min, max);
        EXPECT_EQ(list.current, list.first);
        EXPECT_TRUE(sameBox(min, max, fromArray));
        return {min, max};
    }

    std::vector<std::unique_ptr<VPolyline>> lines_;
};

// The first line's first point sets the z of the whole box, here 3, and the 9 of the second line
// is ignored. A line without points added at the end changes nothing.
TEST_F(VPolylineSeveralLines, BoxCoversEveryLineWithPoints) {
    add({{0, 0, 3}, {1, 1, 4}});
    add({{5, 5, 9}, {6, 7, 9}});
    Box box = extents({}, {});
    EXPECT_TRUE(sameBox(box.min, box.max, {{0, 0, 3}, {6, 7, 3}}));
    add({});
    box = extents({}, {});
    EXPECT_TRUE(sameBox(box.min, box.max, {{0, 0, 3}, {6, 7, 3}}));
}

// With no points in the first line, the caller's values take part as if they were a box: the
// minimum is (min(2, 5), min(6, 5)) = (2, 5) and the maximum (max(3, 6), max(6, 7)) = (6, 7). The
// z stays at the caller's 1 instead of becoming 9.
TEST_F(VPolylineSeveralLines, AFirstLineWithoutPointsKeepsTheCallersStart) {
    add({});
    add({{5, 5, 9}, {6, 7, 9}});
    const Box box = extents({2, 6, 1}, {3, 6, 1});
    EXPECT_TRUE(sameBox(box.min, box.max, {{2, 5, 1}, {6, 7, 1}}));
}

TEST_F(VPolylineSeveralLines, NoLinesLeaveTheOutputsAlone) {
    const Box box = extents({1, 2, 3}, {4, 5, 6});
    EXPECT_TRUE(sameBox(box.min, box.max, {{1, 2, 3}, {4, 5, 6}}));
}

}  // namespace
