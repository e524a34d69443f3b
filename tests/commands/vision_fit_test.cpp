// The job's fits to one, two and three located targets, against transforms computed once with numpy
// (data/vision_fit_reference.py), and their refusals and log lines.
#include "commands/vision_target_fit.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One line of the reference file: the count, then that many x y pairs for nominal, as many for
// offset, and the sixteen matrix values row by row. Two targets make 1 + 4 + 4 + 16 = 25 numbers,
// three make 29.
struct ReferenceCase {
    int count = 0;
    point3d nominal[3];
    point3d offset[3];
    double matrix[16];
};

// A file that cannot be opened gives an empty list, not an error; the caller has to check the
// number of cases.
std::vector<ReferenceCase> referenceCases() {
    std::ifstream in(std::string(COMMANDS_TEST_DATA) + "/vision_fit_reference.txt");
    std::vector<ReferenceCase> cases;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        ReferenceCase c;
        fields >> c.count;
        // Both arrays are read by the same loop, all of nominal before any of offset. The file has
        // no z.
        for (point3d* points : {c.nominal, c.offset}) {
            for (int k = 0; k < c.count; ++k) {
                fields >> points[k].x >> points[k].y;
            }
        }
        for (double& v : c.matrix) {
            fields >> v;
        }
        cases.push_back(c);
    }
    return cases;
}

// Exact comparison is right here because ordering only moves points about and computes no new
// coordinates.
bool samePoint(const point3d& a, const point3d& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

point3d applied(const VisionFit& fit, const point3d& p) {
    point3d result;
    return fit.matrix.transformPoint(result, p);
}

TEST(VisionFit, TwoAndThreeTargetsMatchTheReferenceTransforms) {
    const std::vector<ReferenceCase> cases = referenceCases();
    // Without this check a missing reference file would leave the loop with nothing to do and the
    // test would pass.
    ASSERT_EQ(cases.size(), 24u);
    // Taken by value, so the fit is handed the arrays of a copy and the list stays as it was read.
    for (ReferenceCase c : cases) {
        SCOPED_TRACE(c.nominal[0].x);
        const VisionFit fit =
            c.count == 2 ? fitTwoTargets(c.nominal, c.offset, false) : fitThreeTargets(c.nominal, c.offset);
        ASSERT_TRUE(fit.fitted) << fit.refusal;
        for (int i = 0; i < 16; ++i) {
            // The flat index becomes row and column: i = 7 is m[1][3].
            EXPECT_NEAR(fit.matrix.m[i / 4][i % 4], c.matrix[i], 1e-9) << i;
        }
    }
}

TEST(VisionFit, OneTargetShiftsAndZIsNeverChanged) {
    const VisionFit fit = fitOneTarget({1.5, -2, 0});
    ASSERT_TRUE(fit.fitted);
    const point3d p = applied(fit, {10, 20, 7});
    EXPECT_DOUBLE_EQ(p.x, 11.5);
    EXPECT_DOUBLE_EQ(p.y, 18);
    EXPECT_DOUBLE_EQ(p.z, 7);
    EXPECT_EQ(fit.logLine, "");
}

// Target 0 ends as the corner opposite the longest side and target 1 as the far end of the longer side
// meeting there, from every order; the offsets travel with their targets.
TEST(VisionFit, ThreeTargetsAreOrderedFromEveryStart) {
    // The sides are 300, 100 and about 316.2 between far and near, so corner lies opposite the
    // longest and far ends the longer of the other two.
    const point3d corner{0, 0, 0}, far{300, 0, 0}, near{0, 100, 0};
    // All six orders of the three points.
    const std::vector<std::vector<point3d>> orders = {{corner, far, near}, {corner, near, far},
                                                      {far, corner, near}, {far, near, corner},
                                                      {near, corner, far}, {near, far, corner}};
    for (const auto& order : orders) {
        point3d nominal[3] = {order[0], order[1], order[2]};
        // Each offset carries its target's own x, so a pair can be checked after the exchange: an
        // offset that stayed behind when far moved would show 0 against 300.
        point3d offset[3] = {{order[0].x, 1, 0}, {order[1].x, 2, 0}, {order[2].x, 3, 0}};
        orderThreeTargets(nominal, offset);
        SCOPED_TRACE(order[0].x + 1000 * order[1].y);
        EXPECT_TRUE(samePoint(nominal[0], corner));
        EXPECT_TRUE(samePoint(nominal[1], far));
        EXPECT_TRUE(samePoint(nominal[2], near));
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(offset[k].x, nominal[k].x);
        }
    }
    // Two equal distances never exchange: an isosceles triangle stays as given.
    point3d nominal[3] = {{0, 0, 0}, {100, 0, 0}, {0, 100, 0}};
    point3d offset[3] = {};
    // The corner is already first, opposite the side of about 141.4, and both sides meeting there
    // are 100 long, so target 1 has to remain (100, 0).
    orderThreeTargets(nominal, offset);
    EXPECT_TRUE(samePoint(nominal[1], {100, 0, 0}));
}

TEST(VisionFit, Refusals) {
    struct Case {
        const char* name;
        std::vector<point3d> nominal, offset;
        bool recentring;
        const char* refusal;  // nullptr: fitted
        // The expected translateRefusal. It is true in the fitted rows too, and false just for the
        // two rows refused with the "please check targets file" text.
        bool translated;
    };
    // A target is found at nominal plus offset: in "found 9.9 apart" the second is at 20 - 10.1 =
    // 9.9, and in "100 found 106" the pair runs from -3 to 103. The rows sit on either side of the
    // limits: 5 mm of difference passes and 6 is refused unless re-centring, while a width 100
    // longer passes and 101 is refused. Re-centring does not lift the refusal of targets found too
    // close.
    const std::vector<Case> cases = {
        {"drawn 9.9 apart",
         {{0, 0, 0}, {9.9, 0, 0}},
         {{0, 0, 0}, {0, 0, 0}},
         false,
         "Target locations too close !",
         true},
        {"found 9.9 apart",
         {{0, 0, 0}, {20, 0, 0}},
         {{0, 0, 0}, {-10.1, 0, 0}},
         true,
         "Target locations too close !",
         true},
        {"100 found 106",
         {{0, 0, 0}, {100, 0, 0}},
         {{-3, 0, 0}, {3, 0, 0}},
         false,
         "Wrong distance between targets !",
         true},
        {"100 found 106, re-centring",
         {{0, 0, 0}, {100, 0, 0}},
         {{-3, 0, 0}, {3, 0, 0}},
         true,
         nullptr,
         true},
        {"100 found 105", {{0, 0, 0}, {100, 0, 0}}, {{-2.5, 0, 0}, {2.5, 0, 0}}, false, nullptr, true},
        {"three in a line",
         {{0, 0, 0}, {100, 0, 0}, {300, 0, 0}},
         {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
         false,
         "Targets too close: please check targets file",
         false},
        {"three on one point",
         {{5, 5, 0}, {5, 5, 0}, {5, 5, 0}},
         {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
         false,
         "Targets too close: please check targets file",
         false},
        {"width 101 longer",
         {{0, 0, 0}, {300, 0, 0}, {0, 100, 0}},
         {{0, 0, 0}, {101, 0, 0}, {0, 0, 0}},
         false,
         "Excessive distance between targets !",
         true},
        {"height 101 longer",
         {{0, 0, 0}, {300, 0, 0}, {0, 100, 0}},
         {{0, 0, 0}, {0, 0, 0}, {0, 101, 0}},
         false,
         "Excessive distance between targets !",
         true},
        {"width 100 longer",
         {{0, 0, 0}, {300, 0, 0}, {0, 100, 0}},
         {{0, 0, 0}, {100, 0, 0}, {0, 0, 0}},
         false,
         nullptr,
         true},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        // The number of points picks the fit; recentring has no part in the fit to three.
        const VisionFit fit = c.nominal.size() == 2
                                  ? fitTwoTargets(c.nominal.data(), c.offset.data(), c.recentring)
                                  : fitThreeTargets(c.nominal.data(), c.offset.data());
        EXPECT_EQ(fit.fitted, c.refusal == nullptr);
        // EXPECT_STREQ takes two null pointers as equal and null against a text as different, so a
        // fitted row also proves that no refusal was set.
        EXPECT_STREQ(fit.refusal, c.refusal);
        EXPECT_EQ(fit.translateRefusal, c.translated);
        // A log line is expected exactly when the fit succeeded.
        EXPECT_EQ(fit.logLine.empty(), c.refusal != nullptr);
    }
}

TEST(VisionFit, LogLinesAndTheTargetsLandWhereFound) {
    point3d nominal[3] = {{0, 0, 0}, {100, 0, 0}};
    // The second target is found at (0, 100), so the midpoint goes from (50, 0) to (0, 50), which
    // is the logged offset. The line between the targets turns from +x to +y, and the log gives
    // this quarter turn as -90.
    point3d offset[3] = {{0, 0, 0}, {-100, 100, 0}};
    VisionFit fit = fitTwoTargets(nominal, offset, false);
    EXPECT_EQ(fit.logLine, "Offset = -50.000000,50.000000 Rotation = -90\n");
    point3d p = applied(fit, nominal[1]);
    EXPECT_NEAR(p.x, 0, 1e-12);
    EXPECT_NEAR(p.y, 100, 1e-12);

    point3d three[3] = {{0, 0, 0}, {200, 0, 0}, {0, 100, 0}};
    // The width grows from 200 to 200 + 3 - 1 = 202 and the height from 100 to 100 + 2 - 1 = 101,
    // both 101%. Target 0 moves by (1, 1), the logged offset.
    point3d found[3] = {{1, 1, 0}, {3, 1, 0}, {1, 2, 0}};
    fit = fitThreeTargets(three, found);
    EXPECT_EQ(fit.logLine, "scale = 101.00%,101.00% rot = 0.00 offset = 1.000,1.000\n");
    // The targets are given in their final order, corner first and the longer side next, so index
    // k means the same target before and after the fit.
    for (int k = 0; k < 3; ++k) {
        p = applied(fit, three[k]);
        EXPECT_NEAR(p.x, three[k].x + found[k].x, 1e-12) << k;
        EXPECT_NEAR(p.y, three[k].y + found[k].y, 1e-12) << k;
    }
}

}  // namespace
