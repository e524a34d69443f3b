#include "converter/geometry/boxed_point_list.h"

#include "converter/geometry/point_math.h"
#include "tests/converter/point_testing.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A list of records that frees them when the test ends.
struct Records {
    col_list<BoxedPointList> list;
    ~Records() { cnvFreeBoxedPointLists(list); }
    BoxedPointList& add(const PointVector& points) {
        auto* record = new BoxedPointList(int(points.size()), points.data());
        list.append(record);
        return *record;
    }
    std::vector<PointVector> points() const {
        std::vector<PointVector> all;
        const col_list_node* node = list.first;
        for (int i = 0; i < list.count; ++i, node = node->next) {
            const BoxedPointList* record = col_list<BoxedPointList>::data_of(node);
            all.emplace_back(record->points, record->points + record->count);
        }
        return all;
    }
};

struct Outcome {
    bool removed;
    std::vector<PointVector> pieces;
};

Outcome removeShared(const PointVector& line, const std::vector<PointVector>& references, double tol,
                     double minLength) {
    Records refs, pieces;
    for (const PointVector& reference : references) {
        refs.add(reference);
    }
    BoxedPointList run(int(line.size()), line.data());
    const bool removed = run.removeSharedStretches(refs.list, pieces.list, tol, minLength);
    return {removed, pieces.points()};
}

// The sample the walk takes first where the predicate holds, stepping tol/3 by repeated addition
// along the segment from start to end.
point3d firstSample(const point3d& start, const point3d& end, double tol,
                    const std::function<bool(const point3d&)>& holds) {
    const double length = point_math::xyDistance(start, end);
    for (double t = 0; t < length; t += tol / 3) {
        const point3d sample = point_math::along(start, end, t / length);
        if (holds(sample)) {
            return sample;
        }
    }
    return end;
}

PointVector square(double x0, double y0, double side) {
    return {{x0, y0}, {x0, y0 + side}, {x0 + side, y0 + side}, {x0 + side, y0}, {x0, y0}};
}

}  // namespace

TEST(SharedStretch, RightSquareLosesTheSideItSharesWithTheLeftOne) {
    const double tol = 0.1;
    const PointVector right = {{200, 100}, {200, 0}, {100, 0}, {100, 100}, {200, 100}};
    const Outcome outcome = removeShared(right, {square(0, 0, 100)}, tol, 50);
    const point3d leaving =
        firstSample({100, 100}, {200, 100}, tol, [&](const point3d& s) { return s.x - 100 > tol; });
    const point3d arriving =
        firstSample({200, 0}, {100, 0}, tol, [&](const point3d& s) { return s.x - 100 <= tol; });
    EXPECT_NEAR(leaving.x, 100.1333333333, 1e-6);
    EXPECT_NEAR(arriving.x, 100.0666666667, 1e-6);
    EXPECT_TRUE(outcome.removed);
    ASSERT_EQ(outcome.pieces.size(), 1u);
    EXPECT_TRUE(samePoints(outcome.pieces[0], {leaving, {200, 100}, {200, 0}, arriving}));
}

// A line along y = 0 from x = 0 to x = 200 beside references on the same axis.
TEST(SharedStretch, OnlyStretchesOfAtLeastTheMinimumLengthAreTakenOut) {
    const double tol = 0.1, step = tol / 3;
    const PointVector line = {{0, 0}, {60, 0}, {120, 0}, {200, 0}};
    const std::vector<PointVector> middle = {{{60, 0}, {120, 0}}};
    const point3d enter =
        firstSample(line[0], line[1], tol, [&](const point3d& s) { return 60 - s.x <= tol; });
    const point3d leave =
        firstSample(line[2], line[3], tol, [&](const point3d& s) { return s.x - 120 > tol; });
    // Measured as the walk measures it: along the first near sample, the vertices, the first sample
    // beyond.
    const double stretch = point_math::xyDistance(enter, line[1]) + point_math::xyDistance(line[1], line[2]) +
                           point_math::xyDistance(line[2], leave);

    const Outcome exact = removeShared(line, middle, tol, stretch);
    EXPECT_TRUE(exact.removed);
    ASSERT_EQ(exact.pieces.size(), 2u);
    EXPECT_TRUE(samePoints(exact.pieces[0], {{0, 0}, enter}));
    EXPECT_TRUE(samePoints(exact.pieces[1], {leave, {200, 0}}));

    const Outcome shorter = removeShared(line, middle, tol, stretch + step / 2);
    EXPECT_FALSE(shorter.removed);
    ASSERT_EQ(shorter.pieces.size(), 2u);  // cut at the stretch, never joined when nothing was removed

    // A short stretch between two long ones: the pieces on either side of it are joined again.
    const Outcome mixed =
        removeShared(line, {{{0, 0}, {55, 0}}, {{80, 0}, {90, 0}}, {{120, 0}, {200, 0}}}, tol, 50);
    EXPECT_TRUE(mixed.removed);
    ASSERT_EQ(mixed.pieces.size(), 1u);
    const PointVector& piece = mixed.pieces[0];
    ASSERT_EQ(piece.size(), 5u);
    EXPECT_GT(piece.front().x, 55.1);
    EXPECT_LE(piece.front().x, 55.1 + step + 1e-9);
    EXPECT_TRUE(samePoints({piece[1]}, {{60, 0}}));
    EXPECT_GE(piece.back().x, 119.9);
    EXPECT_LT(piece.back().x, 119.9 + step + 1e-9);
}

TEST(SharedStretch, NearnessIncludesTheToleranceItself) {
    const double tol = 0.5;
    // Every sample of the line lies exactly tol from the reference: the whole line is shared.
    const Outcome atTol = removeShared({{0, 0}, {100, 0}}, {{{0, 0.5}, {100, 0.5}}}, tol, 50);
    EXPECT_FALSE(atTol.removed);
    EXPECT_TRUE(atTol.pieces.empty());

    // The reference's box lies exactly 2 tol beyond the line's: still a neighbour, though no
    // sample comes near it, so the line comes back whole.
    const Outcome boxAt2Tol = removeShared({{0, 0}, {100, 0}}, {{{101, 0}, {150, 0}}}, tol, 50);
    EXPECT_FALSE(boxAt2Tol.removed);
    ASSERT_EQ(boxAt2Tol.pieces.size(), 1u);
    const Outcome boxBeyond = removeShared({{0, 0}, {100, 0}}, {{{101.0001, 0}, {150, 0}}}, tol, 50);
    EXPECT_TRUE(boxBeyond.pieces.empty());  // no neighbour: not even the whole line
}

TEST(SharedStretch, LinesWithoutNeighboursOrSharedEverywhere) {
    struct Case {
        const char* name;
        PointVector line;
        std::vector<PointVector> references;
        size_t pieces;
    };
    const Case cases[] = {
        {"one point", {{0, 0}}, {{{0, 0}, {10, 0}}}, 0},
        {"no reference", {{0, 0}, {100, 0}}, {}, 0},
        {"reference boxes far away", {{0, 0}, {100, 0}}, {{{0, 50}, {100, 50}}}, 0},
        {"never near: whole line", {{0, 0}, {100, 0}}, {{{0, 0.2}, {100, 0.2}}}, 1},
        {"shared all along", {{0, 0}, {100, 0}}, {{{-1, 0.05}, {101, 0.05}}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = removeShared(c.line, c.references, 0.1, 50);
        EXPECT_FALSE(outcome.removed);
        ASSERT_EQ(outcome.pieces.size(), c.pieces);
        if (c.pieces == 1) {
            EXPECT_TRUE(samePoints(outcome.pieces[0], c.line));
        }
    }
}

// The square's closed outline starts at (0, 50) on its left side; the reference runs along the
// whole left side. The stretch through the first point is judged whole, 100 long: with minLength 50
// or 60 it goes, and one piece remains, from the first sample beyond the band on the top side to the
// first within it on the bottom; with minLength 110 it stays.
TEST(SharedStretch, StretchThroughTheFirstPointOfAClosedLineIsJudgedWhole) {
    const PointVector outline = {{0, 50}, {0, 100}, {100, 100}, {100, 0}, {0, 0}, {0, 50}};
    const std::vector<PointVector> left = {{{-0.05, -10}, {-0.05, 110}}};
    for (const double minLength : {50.0, 60.0}) {
        SCOPED_TRACE(minLength);
        const Outcome outcome = removeShared(outline, left, 0.1, minLength);
        EXPECT_TRUE(outcome.removed);
        ASSERT_EQ(outcome.pieces.size(), 1u);
        EXPECT_GT(outcome.pieces[0].front().x, 0.05);
        EXPECT_LE(outcome.pieces[0].front().x, 0.05 + 0.1 / 3 + 1e-9);
        EXPECT_DOUBLE_EQ(outcome.pieces[0].front().y, 100);
        EXPECT_LE(outcome.pieces[0].back().x, 0.05);
        EXPECT_GT(outcome.pieces[0].back().x, 0.05 - 0.1 / 3 - 1e-9);
        EXPECT_DOUBLE_EQ(outcome.pieces[0].back().y, 0);
    }
    EXPECT_FALSE(removeShared(outline, left, 0.1, 110).removed);
}

TEST(SharedStretch, BoxIsComputedOnceOverXAndYWithTheFirstPointsZ) {
    BoxedPointList run(3, PointVector{{5, 1, 7}, {-2, 4, 9}, {3, -6, -1}}.data());
    point3d minimum, maximum;
    run.bounds(minimum, maximum);
    EXPECT_TRUE(samePoints({minimum, maximum}, {{-2, -6, 7}, {5, 4, 7}}));
    run.points[0] = {100, 100, 0};
    run.bounds(minimum, maximum);
    EXPECT_TRUE(samePoints({maximum}, {{5, 4, 7}}));  // kept, not computed again
}

TEST(SharedStretch, TrimMarkedEndsKeepsTheUnmarkedMiddle) {
    struct Case {
        const char* name;
        PointVector points;
        PointVector kept;
    };
    const Case cases[] = {
        {"marked first and last", {{0, 0, 0.1}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0.1}}, {{1, 0, 0}, {2, 0, 0}}},
        {"lead-out crossing the lead-in",
         {{5, -5, 0.1}, {5, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}, {8, -2, 0.1}},
         {{5, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}, {5, -1.25, 0}}},
        {"marked everywhere",
         {{0, 0, 0.1}, {1, 0, 0.1}, {2, 0, 0.1}},
         {{0, 0, 0.1}, {1, 0, 0.1}, {2, 0, 0.1}}},
        {"nothing marked", {{0, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {1, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CnvPointArray run(int(c.points.size()), c.points.data());
        run.trimMarkedEnds();
        EXPECT_TRUE(samePoints(PointVector(run.points, run.points + run.count), c.kept));
    }
}
