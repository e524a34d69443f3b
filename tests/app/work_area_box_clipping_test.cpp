// Where segments cross a box's X-Y rectangle: edges tried in a fixed order, the first crossing with
// the start's Z, the second with the end's.
#include <gtest/gtest.h>

#include "app/box_clipping.h"

#include <optional>

namespace {

// EXPECT_DOUBLE_EQ accepts up to 4 units in the last place, so rounding in a computed crossing
// passes while a real shift fails.
void expectSamePoint(const point3d& actual, const point3d& expected) {
    EXPECT_DOUBLE_EQ(actual.x, expected.x);
    EXPECT_DOUBLE_EQ(actual.y, expected.y);
    EXPECT_DOUBLE_EQ(actual.z, expected.z);
}

}  // namespace

TEST(WorkAreaBoxClipping, CrossingsOfTheRectangle) {
    const ViewBox box{0, 0, -50, 10, 10, 50};
    using Crossing = std::optional<point3d>;
    // The sloped case by hand: (-5, 2) to (5, 12) rises 1 for 1, so it meets x = 0 at y = 7 and y
    // = 10 at x = 3. Z is not interpolated there but taken as 1 and 2 from the ends.
    const struct {
        const char* name;
        point3d a, b;
        Crossing first;   // also clipSegmentToBox's out1
        Crossing second;  // clipSegmentToBox's out2; clipping succeeds only with it
    } cases[] = {
        {"inside to outside", {5, 5, 1}, {15, 5, 2}, point3d{10, 5, 1}, std::nullopt},
        {"across both sides", {-5, 5, 1}, {15, 5, 2}, point3d{0, 5, 1}, point3d{10, 5, 2}},
        {"across, drawn the other way: edges keep their order",
         {15, 5, 1},
         {-5, 5, 2},
         point3d{0, 5, 1},
         point3d{10, 5, 2}},
        {"vertical, across", {5, -5, 1}, {5, 15, 2}, point3d{5, 0, 1}, point3d{5, 10, 2}},
        {"horizontal, above the box", {-5, 12, 1}, {15, 12, 2}, std::nullopt, std::nullopt},
        {"vertical, inside", {5, 1, 1}, {5, 9, 2}, std::nullopt, std::nullopt},
        {"sloped, across the corners' sides", {-5, 2, 1}, {5, 12, 2}, point3d{0, 7, 1}, point3d{3, 10, 2}},
        {"ends on an edge", {5, 5, 1}, {10, 5, 2}, point3d{10, 5, 1}, std::nullopt},
        {"starts on an edge", {10, 5, 1}, {15, 5, 2}, std::nullopt, std::nullopt},
        {"into the box through a corner", {-5, -5, 1}, {5, 5, 2}, point3d{0, 0, 1}, std::nullopt},
        {"through two corners", {-5, -5, 1}, {15, 15, 2}, point3d{0, 0, 1}, point3d{10, 10, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No expected crossing has -1 in all three coordinates, so these marks show whether an
        // output was written.
        point3d first{-1, -1, -1};
        ASSERT_EQ(firstBoxCrossing(box, c.a, c.b, first), c.first.has_value());
        if (c.first) {
            expectSamePoint(first, *c.first);
        }
        point3d out1{-1, -1, -1}, out2{-1, -1, -1};
        ASSERT_EQ(clipSegmentToBox(box, c.a, c.b, out1, out2), c.second.has_value());
        // A failed clip still leaves its first crossing: from (5, 5) to (15, 5) it returns false,
        // yet out1 holds (10, 5, 1) and out2 keeps its marks.
        expectSamePoint(out1, c.first.value_or(point3d{-1, -1, -1}));
        expectSamePoint(out2, c.second.value_or(point3d{-1, -1, -1}));
    }
}
