/*
 * Checks that trimStart cuts a given arc length off the front of a list in place, by comparing
 * what is left with each table row's expected points.
 */
#include "geometry/point_list.h"
#include "tests/geometry/point_list_of.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Points = std::vector<point3d>;

TEST(PointListTrim, TrimStartByArcLength) {
    // Two segments of 10: a length of 15 uses up the first and 5 of the second, so the path then
    // starts at (10, 5) and the vertex (10, 0) is gone.
    const Points corner = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
    struct Case {
        const char* what;
        Points points;
        double length;
        Points expected;
    } cases[] = {
        {"a single point stays", {{1, 2, 3}}, 5, {{1, 2, 3}}},
        {"a length of 1e-6 or less changes nothing", corner, 0.000001, corner},
        {"into the first segment", {{0, 0, 0}, {300, 0, 0}}, 130, {{130, 0, 0}, {300, 0, 0}}},
        {"into a later segment", corner, 15, {{10, 5, 0}, {10, 10, 0}}},
        {"exactly to a vertex", corner, 10, {{10, 0, 0}, {10, 10, 0}}},
        {"within 1e-6 short of a vertex: the vertex", corner, 10 - 5e-7, {{10, 0, 0}, {10, 10, 0}}},
        {"3-D length", {{0, 0, 0}, {3, 0, 4}}, 2.5, {{1.5, 0, 2}, {3, 0, 4}}},
        {"past a zero-length segment", {{0, 0, 0}, {0, 0, 0}, {10, 0, 0}}, 5, {{5, 0, 0}, {10, 0, 0}}},
        {"beyond the path: the last point", corner, 100, {{10, 10, 0}}},
    };
    for (const auto& c : cases) {
        PointList list = listOf(c.points);
        list.trimStart(c.length);
        // The count has to match before the loop below reads the list by the expected size, hence
        // the assertion that ends the test.
        ASSERT_EQ(list.count, int(c.expected.size())) << c.what;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_NEAR(list.points[i].x, c.expected[i].x, 1e-9) << c.what << " point " << i;
            EXPECT_NEAR(list.points[i].y, c.expected[i].y, 1e-9) << c.what << " point " << i;
            EXPECT_NEAR(list.points[i].z, c.expected[i].z, 1e-9) << c.what << " point " << i;
        }
    }
}

}  // namespace
