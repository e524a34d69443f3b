/*
 * Exercises a map that corrects points from the measured offsets of target marks. The map groups
 * the targets into quads and moves a point by what the offsets of its quad's corners imply, taking
 * the nearest quad for a point outside them. The tests first pin down which targets form quads and
 * in what corner order, then compare corrected points with values worked out by hand and with a
 * table of reference results.
 */
#include "jobs/vision_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Points = std::vector<point3d>;

// Counter-clockwise from the origin, the same order the map gives to a quad's corners.
const Points kMarkSquare = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}};
// The square and a second one up and to the right: quads across the two are too skewed to count.
const Points kTwoSquares = {kMarkSquare[0], kMarkSquare[1], kMarkSquare[2], kMarkSquare[3],
                            {300, 300, 0},  {400, 300, 0},  {400, 400, 0},  {300, 400, 0}};

TEST(VisionMap, UniformOffsetsMoveEveryPointAlike) {
    const Points offsets(4, {1, 2, 0});
    VisionCorrectionMap map(4, kMarkSquare.data(), offsets.data());
    ASSERT_EQ(map.quads().size(), 1u);
    // A point inside, one on a corner, one close to an edge and one outside the square: a uniform
    // shift must hold for them all, and z must pass through untouched.
    Points points = {{50, 50, 3}, {0, 0, -1}, {99, 1, 0}, {-40, 130, 7}};
    const Points original = points;
    map.correctPoints(4, points.data());
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(points[i].x, original[i].x + 1, 1e-4) << i;
        EXPECT_NEAR(points[i].y, original[i].y + 2, 1e-4) << i;
        EXPECT_EQ(points[i].z, original[i].z) << i;
    }
}

TEST(VisionMap, QuadsNeedToBeWellFormedAndEmpty) {
    // A warning is expected for each target that ends up in no quad. The centre mark lies inside
    // the only square and so spoils it, leaving five targets unused; three marks on a line leave
    // four.
    const struct {
        const char* name;
        Points targets;
        size_t quads;
        int warnings;
    } cases[] = {
        {"a square and its centre",
         {kMarkSquare[0], kMarkSquare[1], kMarkSquare[2], kMarkSquare[3], {50, 50, 0}},
         0,
         5},
        {"three collinear and one off the line", {{0, 0, 0}, {50, 0, 0}, {100, 0, 0}, {50, 80, 0}}, 0, 4},
        {"two squares apart", kTwoSquares, 2, 0},
    };
    for (const auto& c : cases) {
        const Points offsets(c.targets.size(), {3, 3, 0});
        testing::internal::CaptureStderr();
        VisionCorrectionMap map(int(c.targets.size()), c.targets.data(), offsets.data());
        const std::string warnings = testing::internal::GetCapturedStderr();
        EXPECT_EQ(map.quads().size(), c.quads) << c.name;
        int lines = 0;
        // Counts the occurrences of the text, starting each search one character past the last
        // hit.
        for (size_t at = warnings.find("Warning: Target "); at != std::string::npos;
             at = warnings.find("Warning: Target ", at + 1)) {
            ++lines;
        }
        EXPECT_EQ(lines, c.warnings) << c.name << ": " << warnings;
        // Without a quad there is nothing to correct by, so a point must come back where it was.
        if (c.quads == 0) {
            const point3d p = map.correctPoint({20, 30, 4});
            EXPECT_EQ(p.x, 20) << c.name;
            EXPECT_EQ(p.y, 30) << c.name;
        }
    }
    testing::internal::CaptureStderr();
    // Passes four of the first case's five targets, leaving out the centre mark, so the bare
    // square is accepted and nothing is warned about.
    VisionCorrectionMap map(4, cases[0].targets.data(), Points(5).data());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(VisionMap, ClockwiseTargetsComeOutCounterClockwise) {
    const Points clockwise = {{0, 100, 0}, {100, 100, 0}, {100, 0, 0}, {0, 0, 0}};
    const Points offsets = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
    VisionCorrectionMap map(4, clockwise.data(), offsets.data());
    ASSERT_EQ(map.quads().size(), 1u);
    const VisionQuad& q = map.quads()[0];
    // The area is positive although the targets were given clockwise.
    EXPECT_EQ(q.area, 10000);
    const Points expected = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}};
    // The corner at (0, 0) was given last with offset 4 and now comes first. Reordering the
    // targets without their offsets would give 1, 2, 3, 4 here.
    const double measuredX[] = {4, 3, 2, 1};  // the offsets travel with their targets
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(q.nominal[i].x, expected[i].x) << i;
        EXPECT_EQ(q.nominal[i].y, expected[i].y) << i;
        EXPECT_EQ(q.measured[i].x - q.nominal[i].x, measuredX[i]) << i;
    }
}

TEST(VisionMap, ScaledCornersMapTheCentre) {
    Points offsets;
    for (const point3d& c : kMarkSquare) {
        // Offsets of one percent of the position stretch the square to 101 x 101, so its centre
        // moves from 50 to 50.5.
        offsets.push_back({c.x * 0.01, c.y * 0.01, 0});
    }
    VisionCorrectionMap map(4, kMarkSquare.data(), offsets.data());
    const point3d p = map.correctPoint({50, 50, 0});
    EXPECT_NEAR(p.x, 50.5, 1e-4);
    EXPECT_NEAR(p.y, 50.5, 1e-4);
}

TEST(VisionMap, AFarPointUsesTheQuadWithTheNearestEdge) {
    // The upper square moves by (5, 0), the lower one stays.
    Points offsets(8);
    for (int i = 4; i < 8; ++i) {
        offsets[i] = {5, 0, 0};
    }
    VisionCorrectionMap map(8, kTwoSquares.data(), offsets.data());
    ASSERT_EQ(map.quads().size(), 2u);
    // The points lie outside both squares, and the x shift tells which one was used. (160, 40) is
    // 60 from the lower square's right edge but about 295 from the upper square's nearest corner,
    // so it stays; (450, 350) is 50 from the upper square and moves to 455.
    const struct {
        point3d p;
        double x;
    } cases[] = {{{450, 350, 0}, 455}, {{-50, 50, 0}, -50}, {{350, 460, 0}, 355}, {{160, 40, 0}, 160}};
    for (const auto& c : cases) {
        const point3d corrected = map.correctPoint(c.p);
        EXPECT_NEAR(corrected.x, c.x, 1e-4) << c.p.x << ", " << c.p.y;
        EXPECT_NEAR(corrected.y, c.p.y, 1e-4) << c.p.x << ", " << c.p.y;
    }
}

// Random quads, each given in shuffled order, against a bilinear inverse solved with numpy
// (data/vision_reference.py).
TEST(VisionMap, RandomQuadsAgreeWithTheReferenceInverse) {
    std::string folder = __FILE__;
    folder.erase(folder.find_last_of('/') + 1);
    std::ifstream file(folder + "data/vision_reference.csv");
    int rows = 0;
    for (std::string line; std::getline(file, line); ++rows) {
        std::vector<double> v;
        std::stringstream fields(line);
        for (std::string field; std::getline(fields, field, ',');) {
            v.push_back(std::stod(field));
        }
        // A row holds four target positions as x, y pairs (0 to 7), their four offsets (8 to 15),
        // the point to correct (16, 17) and the expected result (18, 19).
        ASSERT_EQ(v.size(), 20u);
        Points nominal, offsets;
        for (int i = 0; i < 4; ++i) {
            nominal.push_back({v[2 * i], v[2 * i + 1], 0});
            offsets.push_back({v[8 + 2 * i], v[9 + 2 * i], 0});
        }
        VisionCorrectionMap map(4, nominal.data(), offsets.data());
        ASSERT_EQ(map.quads().size(), 1u) << "row " << rows;
        const point3d p = map.correctPoint({v[16], v[17], 0});
        EXPECT_NEAR(p.x, v[18], 1e-4) << "row " << rows;
        EXPECT_NEAR(p.y, v[19], 1e-4) << "row " << rows;
    }
    // Also catches a table that could not be opened, which would otherwise pass with no rows
    // compared.
    EXPECT_EQ(rows, 40);
}

TEST(VisionMap, OutlineAsGcode) {
    const Points offsets(4);
    // With zero offsets the nominal and the measured corners coincide, so the expected text holds
    // for either outline. The fifth position repeats the first to close it.
    VisionCorrectionMap map(4, kMarkSquare.data(), offsets.data());
    testing::internal::CaptureStdout();
    map.quads()[0].printGcode();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "G0 X0 Y0\nG1 X100 Y0\nG1 X100 Y100\nG1 X0 Y100\nG1 X0 Y0\n");
}

}  // namespace
