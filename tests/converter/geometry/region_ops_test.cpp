/*
 * Tests joining two point runs at their ends, clipping a polyline to a region, and finding a
 * rectangle inside an outline. Point vectors are turned into CnvPointArray objects by runOf and
 * read back by pointsOf, so the expected results can be written as plain lists. The clipping tests
 * share a fixture whose clip method builds the polygon, collects the pieces and frees them.
 */
#include "converter/geometry/region_ops.h"

#include "tests/converter/point_testing.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Returns a copy, so the points outlive the run; clip relies on this when it deletes a piece right
// after reading it.
PointVector pointsOf(const CnvPointArray& run) {
    return PointVector(run.points, run.points + run.count);
}

std::unique_ptr<CnvPointArray> runOf(const PointVector& points) {
    return std::make_unique<CnvPointArray>(int(points.size()), points.data());
}

TEST(RegionOps, JoinAtNearestEnds) {
    struct Case {
        const char* name;
        PointVector a, b;
        double tolerance;
        bool joined;
        PointVector result;
    };
    // The closest pair of ends is joined, and a distance equal to the tolerance still counts. A
    // run is reversed where needed to bring the two ends together. In the tie row all four
    // distances are the square root of 26, about 5.1; joining first to first wins, so a is
    // reversed and b follows. Ends that coincide are written once, while ends 0.5 apart are both
    // kept. Either run having a single point refuses the join.
    const Case cases[] = {
        {"last to first, repeat written once",
         {{0, 0}, {1, 0}},
         {{1, 0}, {2, 0}},
         0.1,
         true,
         {{0, 0}, {1, 0}, {2, 0}}},
        {"0.5 apart at 0.5 keeps both ends",
         {{0, 0}, {1, 0}},
         {{1.5, 0}, {2, 0}},
         0.5,
         true,
         {{0, 0}, {1, 0}, {1.5, 0}, {2, 0}}},
        {"first to first reverses a",
         {{5, 0}, {10, 0}},
         {{5, 0}, {0, 0}},
         0.1,
         true,
         {{10, 0}, {5, 0}, {0, 0}}},
        {"first to last puts b first",
         {{5, 0}, {10, 0}},
         {{0, 0}, {5, 0}},
         0.1,
         true,
         {{0, 0}, {5, 0}, {10, 0}}},
        {"last to last reverses a after b",
         {{0, 0}, {5, 0}},
         {{10, 0}, {5, 0}},
         0.1,
         true,
         {{10, 0}, {5, 0}, {0, 0}}},
        {"the earlier of equal distances wins",
         {{0, 0}, {10, 0}},
         {{5, 1}, {5, -1}},
         10,
         true,
         {{10, 0}, {0, 0}, {5, 1}, {5, -1}}},
        {"too far apart", {{0, 0}, {1, 0}}, {{1.5, 0}, {2, 0}}, 0.4, false, {{0, 0}, {1, 0}}},
        {"one point refused", {{1, 0}}, {{1, 0}, {2, 0}}, 1, false, {{1, 0}}},
        {"one point other refused", {{0, 0}, {1, 0}}, {{1, 0}}, 1, false, {{0, 0}, {1, 0}}},
    };
    for (const Case& c : cases) {
        auto a = runOf(c.a);
        auto b = runOf(c.b);
        EXPECT_EQ(cnvJoinAtNearestEnds(*a, *b, c.tolerance), c.joined) << c.name;
        EXPECT_TRUE(samePoints(pointsOf(*a), c.result)) << c.name;
        // The second run must come through unchanged, even where its points were copied into the
        // first.
        EXPECT_TRUE(samePoints(pointsOf(*b), c.b)) << c.name;
    }
}

class RegionOpsClip : public testing::Test {
  protected:
    // The pieces of one clip; the list is handed over empty and emptied again.
    std::vector<PointVector> clip(const PointVector& outline, const PointVector& line) {
        const auto polygon = runOf(outline);
        col_list<CnvPointArray> pieces;
        cnvClipToRegion(*polygon, rect, line.data(), int(line.size()), pieces);
        std::vector<PointVector> result;
        col_list_node* node = pieces.first;
        // The caller owns the pieces, so each is deleted here. The nodes must stay alive until the
        // walk is over, which is why the list is cleared after the loop.
        for (int i = 0; i < pieces.count; ++i, node = node->next) {
            auto* piece = static_cast<CnvPointArray*>(node->data);
            result.push_back(pointsOf(*piece));
            delete piece;
        }
        pieces.clear();
        return result;
    }

    const PointVector square = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
    point3d rect[2] = {{0, 0, 0}, {100, 100, 0}};
};

TEST_F(RegionOpsClip, LeavingAndReenteringGivesOnePiecePerStay) {
    // The line crosses the outline at (0, 50), (100, 50), (100, 60) and (50, 100). These points
    // replace the outside vertices, so each stay begins and ends on the outline.
    const auto result = clip(square, {{-10, 50}, {50, 50}, {150, 50}, {150, 60}, {50, 60}, {50, 150}});
    ASSERT_EQ(result.size(), 2u);
    EXPECT_TRUE(samePoints(result[0], {{0, 50}, {50, 50}, {100, 50}}));
    EXPECT_TRUE(samePoints(result[1], {{100, 60}, {50, 60}, {50, 100}}));
}

TEST_F(RegionOpsClip, InsideWholeOutsideNone) {
    const PointVector inside = {{10, 10}, {20, 30}, {40, 20}};
    const auto whole = clip(square, inside);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_TRUE(samePoints(whole[0], inside));
    EXPECT_TRUE(clip(square, {{200, 200}, {300, 300}}).empty());
    EXPECT_TRUE(clip(square, {}).empty());
    // Across the rectangle but outside the polygon's triangle: no stay inside.
    EXPECT_TRUE(clip({{0, 0}, {100, 0}, {100, 100}}, {{10, 50}, {20, 90}}).empty());
}

TEST_F(RegionOpsClip, EntryThroughTheRectanglesSideStartsWithThePointTwice) {
    // This polygon reaches 50 beyond the rectangle on each side. The step from (-10, 50) to (50,
    // 50) therefore crosses the rectangle's side but no polygon edge, and no outline crossing
    // exists to open the piece. The first inside point is written twice instead of (0, 50).
    const PointVector wide = {{-50, -50}, {150, -50}, {150, 150}, {-50, 150}, {-50, -50}};
    const auto result = clip(wide, {{-10, 50}, {50, 50}, {60, 50}});
    ASSERT_EQ(result.size(), 1u);
    EXPECT_TRUE(samePoints(result[0], {{50, 50}, {50, 50}, {60, 50}}));
}

TEST(RegionOps, LargestInnerRect) {
    struct Case {
        const char* name;
        PointVector outline;
        point3d low, high;
    };
    // The result keeps 10 away from the bottom, right and top but lies on the left side: the 60 by
    // 30 outline gives x from 0 to 50 and y from 10 to 20. The left side is the closing edge,
    // which is missing from an open outline.
    const Case cases[] = {
        {"closed square, repeat dropped with the left side",
         {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}},
         {0, 10, 0},
         {90, 90, 0}},
        {"open rectangle", {{0, 0}, {60, 0}, {60, 30}, {0, 30}}, {0, 10, 0}, {50, 20, 0}},
    };
    for (const Case& c : cases) {
        point3d rect[2] = {{-1, -1, -1}, {-1, -1, -1}};
        EXPECT_TRUE(cnvLargestInnerRect(c.outline.data(), int(c.outline.size()), rect)) << c.name;
        EXPECT_TRUE(samePoints({rect[0], rect[1]}, {c.low, c.high})) << c.name;
    }
}

TEST(RegionOps, LargestInnerRectOfDegenerateOutlines) {
    // Three different coordinates, so that a write to either corner would show.
    const point3d untouched = {-1, -2, -3};
    point3d rect[2] = {untouched, untouched};
    const PointVector coinciding = {{5, 5}, {5, 5}, {5, 5}};
    EXPECT_FALSE(cnvLargestInnerRect(coinciding.data(), 3, rect));
    EXPECT_FALSE(cnvLargestInnerRect(coinciding.data(), 0, rect));
    // An outline with height but no width returns true and still leaves the rectangle alone, so
    // true does not imply that the corners were written.
    const PointVector vertical = {{5, 0}, {5, 50}, {5, 100}};
    EXPECT_TRUE(cnvLargestInnerRect(vertical.data(), 3, rect));
    EXPECT_TRUE(samePoints({rect[0], rect[1]}, {untouched, untouched}));
}

}  // namespace
