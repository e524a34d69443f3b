/*
 * Checks where a DhChain puts the tool point, how it turns a tip path into the path of the head,
 * and how it finds the angles for a wanted tool orientation. Expected values come from formulas,
 * from a reference table, or from running the chain forward and then solving for the same angles.
 * The path tests rely on the head's position being the tip's minus the tool point. Path points
 * hold angles in radians, while toolPoint, toolOrientation and the inverse solvers take degrees.
 */
#include "program/dh_chain.h"

#include "tests/converter/point_testing.h"
#include "tests/program/dh_testing.h"
#include "tests/support/control/allocation_counter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

constexpr double kDegreesPerRadian = 57.29577951308232;
const std::string kFactors = "#TC=[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20;21;]\n";
// C turns the head, which holds the tip 100 mm out along its x axis.
const char kArmOnC[] = "0 0 0 C 1 0\n100 0 0 0 1 0\n";

double radians(double degrees) {
    return degrees / kDegreesPerRadian;
}

PathPoint pathPoint(double x, double y, double z, double c, double f = 100, int n = 0) {
    PathPoint p;
    p.x = x, p.y = y, p.z = z, p.c = c, p.f = f, p.n = n;
    return p;
}

TEST(DhKinematics, ToolPointOfSmallChains) {
    struct Case {
        const char* name;
        std::string text;
        point3d xyz;
        double c, b, a, h;
        point3d tool;
    };
    const double a = 10, b = 20, c = 30;
    // The factors of kFactors are 1 to 21: axis k sums factors 6k + 1 to 6k + 6, then adds 19 + k.
    auto tilt = [&](int k) {
        // For k = 1, f is 7, so the sum is 7 sin a + 8 cos a + 9 sin b + 10 cos b + 11 sin c + 12
        // cos c + 20. The factors start with A, although toolPoint takes C first.
        const double f = 6 * k + 1;
        return f * sin(radians(a)) + (f + 1) * cos(radians(a)) + (f + 2) * sin(radians(b)) +
               (f + 3) * cos(radians(b)) + (f + 4) * sin(radians(c)) + (f + 5) * cos(radians(c)) + 19 + k;
    };
    // A driven cell becomes the joint value times the scale plus the offset: H = 50 with scale -2
    // and offset 3 gives -97. R and P contribute only their offsets, 3 + 4 = 7. With C at 30
    // degrees the 100 mm arm ends near (86.6, 50, 0).
    const Case cases[] = {
        {"zero rows", "0 0 0 0 1 0\n0 0 0 0 1 0\n", {5, 6, 7}, c, b, a, 50, {0, 0, 0}},
        {"zero rows and factors",
         kFactors + "0 0 0 0 1 0\n",
         {5, 6, 7},
         c,
         b,
         a,
         50,
         {tilt(0), tilt(1), tilt(2)}},
        {"d driven by Z", "0 0 Z 0 1 0\n", {5, 6, 7}, c, b, a, 50, {0, 0, 7}},
        {"C then a = 100", kArmOnC, {5, 6, 7}, c, 0, 0, 0, {100 * cos(radians(c)), 100 * sin(radians(c)), 0}},
        {"scale and offset", "0 0 H 0 -2 3\n", {}, 0, 0, 0, 50, {0, 0, -97}},
        {"R and P read 0", "0 0 R 0 1 3\n0 0 P 0 1 4\n", {}, 0, 0, 0, 0, {0, 0, 7}},
    };
    for (const Case& k : cases) {
        const auto chain = chainFromText(k.text);
        ASSERT_NE(chain, nullptr) << k.name;
        const point3d tool = chain->toolPoint(k.xyz, k.c, k.b, k.a, k.h);
        EXPECT_TRUE(nearPoint(tool, k.tool, 1e-12)) << k.name << ": " << tool;
        const point3d moved = chain->offsetByToolPoint(k.xyz, k.c, k.b, k.a, k.h);
        EXPECT_TRUE(nearPoint(moved, {k.xyz.x + tool.x, k.xyz.y + tool.y, k.xyz.z + tool.z}, 1e-12))
            << k.name;
    }
    const auto arm = chainFromText(kArmOnC);
    EXPECT_TRUE(arm->hasJoint(kJointC));
    EXPECT_FALSE(arm->hasJoint(kJointA));
}

TEST(DhKinematics, ToolPointsMatchTheNumpyTable) {
    std::ifstream table(programDataFile("tool_points.txt"));
    ASSERT_TRUE(table.is_open());
    std::map<std::string, std::unique_ptr<DhChain>> chains;
    std::string line;
    int cases = 0;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string file;
        point3d xyz, expected;
        double c, b, a, h;
        fields >> file >> xyz.x >> xyz.y >> xyz.z >> c >> b >> a >> h >> expected.x >> expected.y >>
            expected.z;
        ASSERT_FALSE(fields.fail()) << line;
        // A name seen for the first time gives an empty pointer. The reference stores the loaded
        // chain in the map, so each file is loaded only once.
        auto& chain = chains[file];
        if (!chain) {
            chain = DhChain::load(programDataFile(file));
            ASSERT_NE(chain, nullptr) << file;
            ASSERT_TRUE(chain->has_tilt_factors) << file;
        }
        const point3d tool = chain->toolPoint(xyz, c, b, a, h);
        EXPECT_TRUE(nearPoint(tool, expected, 1e-9)) << line << "\ngot " << tool;
        ++cases;
    }
    // Without these counts an empty or cut-off table would pass, as the loop would simply check
    // fewer lines.
    EXPECT_EQ(chains.size(), 8u);
    EXPECT_EQ(cases, 400);
}

// Every displayed position and every converted path point asks for a tool point.
TEST(DhKinematics, ToolPointAllocatesNothing) {
    const auto chain = DhChain::load(programDataFile("head_ac_0.dh"));
    ASSERT_NE(chain, nullptr);
    double sum = 0;
    // The mark is set after loading, which allocates. The sum is checked below so that the results
    // of the calls are used.
    const testsupport::AllocationMark mark;
    for (int i = 0; i < 1000; ++i) {
        sum += chain->toolPoint({double(i), 0, 0}, i, 0, 0.5 * i, 100).x;
    }
    EXPECT_EQ(mark.allocationsSince(), 0);
    EXPECT_TRUE(std::isfinite(sum));
}

TEST(DhKinematics, MachinePathStepCounts) {
    const auto turnOnly = chainFromText("0 0 0 C 1 0\n");
    const auto arm = chainFromText(kArmOnC);
    struct Case {
        const char* name;
        const DhChain* chain;
        std::vector<PathPoint> path;
        size_t count;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each count is the given points plus the inserted ones. 90 degrees yields 180 steps of half a
    // degree, hence 179 points between the two; 200 degrees yields 360 steps of about 0.56
    // degrees, not the 400 that half degrees would need. Turning in place by only 0.1 degrees also
    // gets 360 steps; there the tip stands still while the head moves. The paths with a NaN or
    // infinite value get no inserted points.
    const Case cases[] = {
        {"C by 90 degrees",
         turnOnly.get(),
         {pathPoint(0, 0, 0, 0), pathPoint(10, 0, 0, radians(90))},
         2 + 179},
        {"C by 200 degrees",
         turnOnly.get(),
         {pathPoint(0, 0, 0, 0), pathPoint(10, 0, 0, radians(200))},
         2 + 359},
        {"straight, fixed C",
         arm.get(),
         {pathPoint(0, 0, 0, 0.3), pathPoint(10, 5, 1, 0.3), pathPoint(20, 10, 2, 0.3)},
         3},
        {"turning in place", arm.get(), {pathPoint(0, 0, 0, 0), pathPoint(0, 0, 0, radians(0.1))}, 2 + 359},
        {"the same point twice", arm.get(), {pathPoint(1, 2, 3, 0.5), pathPoint(1, 2, 3, 0.5)}, 2},
        {"a NaN coordinate",
         arm.get(),
         {pathPoint(0, 0, 0, 0), pathPoint(nan, 0, 0, 1), pathPoint(0, 0, 0, 0)},
         3},
        {"an infinite angle", arm.get(), {pathPoint(0, 0, 0, 0), pathPoint(1, 0, 0, INFINITY)}, 2},
        {"one point", arm.get(), {pathPoint(1, 2, 3, 0)}, 1},
        {"no points", arm.get(), {}, 0},
    };
    for (const Case& c : cases) {
        const auto machine = c.chain->toMachinePath(c.path.data(), int(c.path.size()), 0, kDegreesPerRadian);
        EXPECT_EQ(machine.size(), c.count) << c.name;
    }
    // cases[2] is the straight path at fixed C, so this index must follow if the table is
    // reordered. At C = 0.3 the head stays 95.53 mm in x and 29.55 mm in y behind the tip.
    const auto straight = arm->toMachinePath(cases[2].path.data(), 3, 0, kDegreesPerRadian);
    for (int i = 0; i < 3; ++i) {
        const PathPoint& p = cases[2].path[i];
        EXPECT_TRUE(nearPoint({straight[i].x, straight[i].y, straight[i].z},
                              {p.x - 100 * cos(0.3), p.y - 100 * sin(0.3), p.z}, 1e-12));
    }
}

// The tip runs 10 mm along x while the head turns a quarter: every inserted point lies on the
// head's curve, and its feed makes the head cover its step in the time the tip covers its own.
TEST(DhKinematics, MachinePathFollowsTheHeadAndScalesTheFeed) {
    const auto arm = chainFromText(kArmOnC);
    const PathPoint path[2] = {pathPoint(0, 0, 0, 0, 50, 7), pathPoint(10, 0, 0, radians(90), 200, 8)};
    const auto machine = arm->toMachinePath(path, 2, 0, kDegreesPerRadian);
    const int steps = int(machine.size()) - 1;
    ASSERT_GT(steps, 100);
    const double programStep = 10.0 / steps;
    for (int j = 1; j <= steps; ++j) {
        const double t = double(j) / steps;
        const double c = radians(90) * t;
        const PathPoint& m = machine[j];
        ASSERT_TRUE(nearPoint({m.x, m.y, m.z}, {10 * t - 100 * cos(c), -100 * sin(c), 0}, 1e-9)) << j;
        ASSERT_NEAR(m.c, c, 1e-12);
        if (j < steps) {
            const PathPoint& before = machine[j - 1];
            const double travelled = std::hypot(m.x - before.x, m.y - before.y);
            // The feed is based on the target point's 200, not the start's 50, multiplied by head
            // travel over tip travel. The head moves at a rate of about 157 to 167 mm per 10 mm of
            // the tip, so the values run from roughly 3,150 to 3,340.
            EXPECT_NEAR(m.f, 200 * travelled / programStep, 1e-9) << j;
            EXPECT_EQ(m.n, 7);
        }
    }
    EXPECT_EQ(machine.back().f, 200);
    EXPECT_EQ(machine.back().n, 8);
}

TEST(DhKinematics, HeadingPathsTurnTheShortWay) {
    const auto turnOnly = chainFromText("0 0 0 C 1 0\n");
    const double d = 10;
    const double x1 = d * cos(radians(170)), y1 = d * sin(radians(170));
    struct Case {
        const char* name;
        PointVector points;
        double lastC;  // degrees
    };
    // lastC is the accumulated angle, not one folded into a half turn either way. The left square
    // ends at 270 after three left turns of 90. In "across 180" the headings 170 and -170 are
    // joined by 20 degrees forward, ending at 190, not by 340 back.
    const Case cases[] = {
        {"left square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 270},
        {"right turn", {{0, 0}, {10, 0}, {10, -10}}, -90},
        {"across 180", {{0, 0}, {x1, y1}, {x1 + d * cos(radians(-170)), y1 + d * sin(radians(-170))}}, 190},
        {"a repeated point keeps the heading", {{0, 0}, {0, 10}, {0, 10}, {0, 20}}, 90},
        {"one point", {{1, 1}}, 0},
    };
    for (const Case& c : cases) {
        const auto machine =
            turnOnly->toMachinePathWithHeading(c.points.data(), int(c.points.size()), 0, 0, 0);
        ASSERT_FALSE(machine.empty()) << c.name;
        EXPECT_NEAR(machine.back().c * kDegreesPerRadian, c.lastC, 1e-9) << c.name;
        EXPECT_TRUE(nearPoint({machine.back().x, machine.back().y, 0}, c.points.back(), 1e-12)) << c.name;
        // A corner is turned in steps of at most one degree, never in a jump.
        for (size_t i = 1; i < machine.size(); ++i) {
            ASSERT_LE(std::fabs(machine[i].c - machine[i - 1].c), radians(1)) << c.name << i;
        }
    }
    const PointVector line = {{0, 0}, {10, 0}};
    // The angles are passed in the order A, B, C, unlike toolPoint's C, B, A. Nothing turns, so no
    // points are inserted.
    const auto fixed = turnOnly->toMachinePathFromPoints(line.data(), 2, 0.1, 0.2, 0.3, 0);
    ASSERT_EQ(fixed.size(), 2u);
    EXPECT_EQ(fixed[1].a, 0.1);
    EXPECT_EQ(fixed[1].b, 0.2);
    EXPECT_EQ(fixed[1].c, 0.3);
}

TEST(DhKinematics, ToolOrientation) {
    const auto tilted = chainFromText("0 0 0 C 1 0\n0 30 0 0 1 0\n");
    // At rest the tool points straight down. The 30 degrees of alfa about X swing it toward +Y, to
    // azimuth 90 and elevation 30 - 90 = -60, and C then adds its 20 to give 110.
    const ToolOrientation o = tilted->toolOrientation({}, 20, 0, 0, 0);
    EXPECT_NEAR(o.azimuth, 110, 1e-12);
    EXPECT_NEAR(o.elevation, -60, 1e-12);
    EXPECT_NEAR(o.roll, 20, 1e-12);
    const ToolOrientation down = chainFromText("0 0 H 0 1 0\n")->toolOrientation({}, 0, 0, 0, 100);
    EXPECT_NEAR(down.elevation, -90, 1e-12);

    const double angles[kRotaryCount] = {20, 0, 0};
    double j[2][2];
    // The columns of j belong to the axes asked for, C then A. One degree of C moves the azimuth
    // from 110 to 111, so j[0][0] is 1; the zero for A is exact because that axis moves nothing in
    // this chain.
    tilted->orientationJacobian2({}, angles, kRotaryC, kRotaryA, 0, 1, j);
    EXPECT_NEAR(j[0][0], 1, 1e-6) << "the azimuth turns with C";
    EXPECT_NEAR(j[1][0], 0, 1e-6);
    EXPECT_EQ(j[0][1], 0) << "the chain has no A";
}

TEST(DhKinematics, InverseKinematicsFindsTheAnglesAgain) {
    struct Case {
        const char* file;
        RotaryAxis tilt;
    };
    const Case heads[] = {{"head_ac_0.dh", kRotaryA},
                          {"head_ac_1.dh", kRotaryA},
                          {"head_bc_4.dh", kRotaryB},
                          {"head_bc_5.dh", kRotaryB}};
    const double poses[][2] = {{30, 40}, {-120, 25}, {75, -50}, {170, 60}};
    const point3d xyz{10, -20, 30};
    for (const Case& head : heads) {
        const auto chain = DhChain::load(programDataFile(head.file));
        ASSERT_NE(chain, nullptr);
        for (const auto& pose : poses) {
            double angles[kRotaryCount] = {pose[0], 0, 0};
            angles[head.tilt] = pose[1];
            const ToolOrientation wanted = chain->toolOrientation(xyz, angles[0], angles[1], angles[2], 50);
            // found is both the starting guess and the result. It starts 10 and 8 degrees off, so
            // a solver that left it untouched would fail the checks.
            double found[kRotaryCount] = {pose[0] + 10, 0, 0};
            found[head.tilt] = pose[1] - 8;
            ASSERT_TRUE(
                chain->inverseKinematics2(xyz, 50, kRotaryC, head.tilt, wanted, RotaryLimits(), found))
                << head.file << " " << pose[0] << " " << pose[1];
            // C may come back a whole turn away, so -190 counts as equal to 170; the remainder
            // brings the difference near 0.
            EXPECT_NEAR(std::remainder(found[kRotaryC] - pose[0], 360), 0, 1e-5)
                << head.file << " " << pose[0];
            EXPECT_NEAR(found[head.tilt], pose[1], 1e-5) << head.file << " " << pose[1];
        }
    }
}

TEST(DhKinematics, InverseKinematicsOfThreeAxesAndOfASingularChoice) {
    // The alfa values 90 and -60 set the three rotary axes in different directions; with parallel
    // axes, many combinations of angles would give the same orientation.
    const auto chain = chainFromText("0 90 0 C 1 0\n0 -60 0 A 1 0\n0 0 0 B 1 0\n0 0 H 0 1 0\n");
    ASSERT_NE(chain, nullptr);
    const double pose[kRotaryCount] = {30, 20, 40};
    const ToolOrientation wanted = chain->toolOrientation({}, pose[0], pose[1], pose[2], 50);
    double found[kRotaryCount] = {35, 25, 35};
    ASSERT_TRUE(chain->inverseKinematics3({}, 50, wanted, RotaryLimits(), found));
    for (int axis = 0; axis < kRotaryCount; ++axis) {
        EXPECT_NEAR(found[axis], pose[axis], 1e-5) << axis;
    }

    // The solver is asked to use B, which this chain lacks. Turning B changes nothing, so its
    // column of the matrix is zero, the matrix cannot be inverted, and the call returns false.
    const auto noB = chainFromText("0 0 0 C 1 0\n0 90 0 A 1 0\n0 0 H 0 1 0\n");
    double angles[kRotaryCount] = {10, 0, 10};
    CaptureStderr();
    EXPECT_FALSE(noB->inverseKinematics2({}, 50, kRotaryC, kRotaryB, {40, -20, 0}, RotaryLimits(), angles));
    const std::string messages = GetCapturedStderr();
    EXPECT_NE(messages.find("Singularity found !\n"), std::string::npos);
    EXPECT_NE(messages.find("Error calculating reverse kinematics matrix!\n"), std::string::npos);
}

}  // namespace
