// The arc tessellation of the HPGL reader: step sizes, point counts, the coordinate along the axis
// and the run's limit.
#include <gtest/gtest.h>

#include <cmath>

#include "converter/hpgl_arc.h"
#include "tests/converter/point_testing.h"

namespace {

constexpr double kQuarter = 1.5707963267948966;
constexpr double kTurn = 6.283185307179586;

// The distance from the centre in the plane across the axis.
double radiusAcross(const point3d& point, const point3d& centre, CnvArcAxis axis) {
    const double dx = point.x - centre.x;
    const double dy = point.y - centre.y;
    const double dz = point.z - centre.z;
    switch (axis) {
        case CnvArcAxis::z:
            return std::hypot(dx, dy);
        case CnvArcAxis::y:
            return std::hypot(dx, dz);
        case CnvArcAxis::x:
            return std::hypot(dy, dz);
    }
    return 0;
}

}  // namespace

TEST(HpglReaderArc, PointCountsFollowTheStepOfTheRadius) {
    struct Row {
        double radius;
        double sweep;
        int added;  // intermediate points and the end point
    };
    const Row rows[] = {
        {10, kQuarter, 31},    // 0.05 rad: 0.05 to 1.50, then the end
        {10, -kQuarter, 31},   // the same, clockwise
        {10, 0.2, 8},          // 5 steps are too few: 8 of 0.2 / 8.1, the last 1.1 long
        {25, 1, 20},           // 25 mm is not beyond 25
        {25.0001, 1, 40},      // 0.025 rad
        {100, 1, 40},          //
        {100.0001, 1, 200},    // 0.005 rad
        {50, kQuarter, 63},    //
        {200, kQuarter, 314},  //
        {3, kTurn, 126},       // a full turn
        {10, 0, 1},            // no sweep: the end point only
        {0.0000005, 1, 0},     // no radius
    };
    const point3d centre{7, -3, 0};
    for (const Row& row : rows) {
        CnvPointRun run;
        run.add({centre.x + row.radius, centre.y, 0});
        cnvAddArcPoints(run, centre, row.sweep, point3d{}, CnvArcAxis::z);
        ASSERT_EQ(run.count() - 1, row.added) << row.radius << " " << row.sweep;
        for (int i = 1; i < run.count(); ++i) {
            EXPECT_NEAR(radiusAcross(run.data()[i], centre, CnvArcAxis::z), row.radius, 1e-9)
                << row.radius << " " << row.sweep << " point " << i;
            EXPECT_EQ(run.data()[i].z, 0);
        }
        if (row.added > 0) {
            const point3d end{centre.x + row.radius * std::cos(row.sweep),
                              centre.y + row.radius * std::sin(row.sweep), 0};
            EXPECT_TRUE(nearPoint(run.last(), end, 1e-9)) << row.radius << " " << row.sweep;
        }
        if (row.added > 1) {
            EXPECT_GT(std::atan2(run.data()[1].y - centre.y, run.data()[1].x - centre.x) * row.sweep, 0)
                << "the first step turns the way of the sweep";
        }
    }
}

TEST(HpglReaderArc, TheCoordinateAlongTheAxisMovesInEvenStepsToTheTarget) {
    // A quarter turn of radius 10 has 32 steps: the k-th intermediate point lies k / 32 of the way.
    struct Row {
        CnvArcAxis axis;
        point3d start;  // from the centre at the origin, 10 away across the axis
        double point3d::*along;
    };
    const Row rows[] = {
        {CnvArcAxis::z, {10, 0, 0}, &point3d::z},
        {CnvArcAxis::y, {10, 0, 0}, &point3d::y},
        {CnvArcAxis::x, {0, 10, 0}, &point3d::x},
    };
    point3d target;
    for (const Row& row : rows) {
        target.*row.along = 8;
        CnvPointRun run;
        run.add(row.start);
        cnvAddArcPoints(run, point3d{}, kQuarter, target, row.axis);
        ASSERT_EQ(run.count(), 32) << int(row.axis);
        for (int k = 1; k < run.count(); ++k) {
            const point3d& point = run.data()[k];
            EXPECT_NEAR(radiusAcross(point, point3d{}, row.axis), 10, 1e-9) << int(row.axis) << " " << k;
            EXPECT_DOUBLE_EQ(point.*row.along, k < 31 ? k * 8.0 / 32 : 8) << int(row.axis) << " " << k;
        }
        target.*row.along = 0;
    }
}

TEST(HpglReaderArc, StopsWhenTheRunIsFull) {
    CnvPointRun run;
    for (int i = 0; i < CnvPointRun::kLimit - 1; ++i) {
        run.add({10, 0, 0});
    }
    cnvAddArcPoints(run, point3d{}, kQuarter, point3d{}, CnvArcAxis::z);
    ASSERT_EQ(run.count(), CnvPointRun::kLimit) << "only the first intermediate point";
    EXPECT_NEAR(std::atan2(run.last().y, run.last().x), 0.05, 1e-12);
    cnvAddArcPoints(run, point3d{}, kQuarter, point3d{}, CnvArcAxis::z);
    EXPECT_EQ(run.count(), CnvPointRun::kLimit);

    // Some 10^16 steps: the run fills and the call returns.
    CnvPointRun huge;
    huge.add({10, 0, 0});
    cnvAddArcPoints(huge, point3d{}, 1e15, point3d{}, CnvArcAxis::z);
    EXPECT_EQ(huge.count(), CnvPointRun::kLimit);

    CnvPointRun empty;
    cnvAddArcPoints(empty, {-10, 0, 0}, kQuarter, point3d{}, CnvArcAxis::z);
    EXPECT_TRUE(empty.empty());
}
