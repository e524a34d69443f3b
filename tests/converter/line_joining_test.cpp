// Joining loose strokes: which ends meet, how the points run afterwards, and the passes' order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

#include "converter/line_cleanup.h"
#include "converter/line_junctions.h"
#include "converter/stroke_faces.h"
#include "geometry/polyline_geometry.h"
#include "tests/converter/cnv_pass_testing.h"

namespace {

using CnvJoin = CnvPassTest;

struct JoinRow {
    const char* name;
    PointVector q;
    PointVector p;
    bool joins;
    PointVector joined;
};

}  // namespace

TEST_F(CnvJoin, JoinWithTakesTheNearestEndsInTheirOrder) {
    const JoinRow rows[] = {
        {"gap 0.4 becomes a segment",
         {{0, 0, 0}, {10, 0, 0}},
         {{10.4, 0, 0}, {20, 0, 0}},
         true,
         {{0, 0, 0}, {10, 0, 0}, {10.4, 0, 0}, {20, 0, 0}}},
        {"gap 0.5000005 still joins",
         {{0, 0, 0}, {10, 0, 0}},
         {{10.5000005, 0, 0}, {20, 0, 0}},
         true,
         {{0, 0, 0}, {10, 0, 0}, {10.5000005, 0, 0}, {20, 0, 0}}},
        {"gap 0.502 does not", {{0, 0, 0}, {10, 0, 0}}, {{10.502, 0, 0}, {20, 0, 0}}, false, {}},
        {"first to first: q turns round",
         {{0, 0, 0}, {10, 0, 0}},
         {{0, 0.3, 0}, {0, 9, 0}},
         true,
         {{10, 0, 0}, {0, 0, 0}, {0, 0.3, 0}, {0, 9, 0}}},
        {"last to first: p comes first",
         {{0, 0, 0}, {10, 0, 0}},
         {{0, 9, 0}, {0, 0, 0}},
         true,
         {{0, 9, 0}, {0, 0, 0}, {10, 0, 0}}},
        {"last to last: q turns round after p",
         {{0, 0, 0}, {10, 0, 0}},
         {{10, 9, 0}, {10, 0, 0}},
         true,
         {{10, 9, 0}, {10, 0, 0}, {0, 0, 0}}},
        {"tie of first-first and last-last: first-first",
         {{0, 0, 0}, {10, 0, 0}},
         {{0, 0.2, 0}, {10, 0.2, 0}},
         true,
         {{10, 0, 0}, {0, 0, 0}, {0, 0.2, 0}, {10, 0.2, 0}}},
        {"tie of first-last and last-first: first-last",
         {{0, 0, 0}, {10, 0, 0}},
         {{10, 0.2, 0}, {5, 5, 0}, {0, 0.2, 0}},
         true,
         {{0, 0, 0}, {10, 0, 0}, {10, 0.2, 0}, {5, 5, 0}, {0, 0.2, 0}}},
        {"closed q", rectangle(0, 0, 10, 10), {{0, 0, 0}, {-5, 0, 0}}, false, {}},
        {"closed p", {{0, 0, 0}, {-5, 0, 0}}, rectangle(0, 0, 10, 10), false, {}},
        {"one-point p", {{0, 0, 0}, {10, 0, 0}}, {{10, 0, 0}}, false, {}},
        {"one-point q", {{10, 0, 0}}, {{10, 0, 0}, {20, 0, 0}}, false, {}},
        {"zero-length p", {{0, 0, 0}, {10, 0, 0}}, {{10, 0, 0}, {10, 0, 0}}, false, {}},
    };
    for (const JoinRow& row : rows) {
        std::unique_ptr<VCnvPolyline> q(newCnvLine(row.q, 1, 7));
        std::unique_ptr<VCnvPolyline> p(newCnvLine(row.p, 2, 8));
        EXPECT_EQ(q->joinWith(*p, 0.5), row.joins) << row.name;
        EXPECT_TRUE(samePoints(pointsOf(*q), row.joins ? row.joined : row.q)) << row.name;
        EXPECT_TRUE(samePoints(pointsOf(*p), row.p)) << row.name << ": the other line is left as it was";
        EXPECT_EQ(q->pen(), 1) << row.name;
        EXPECT_EQ(q->id, 7) << row.name;
    }
}

TEST_F(CnvJoin, CoincidingEndsBecomeOnePoint) {
    load({newCnvLine({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}),
          newCnvLine({{4, 0, 0}, {5, 1, 0}, {6, 0, 0}, {7, 1, 0}})});
    EXPECT_TRUE(cnvJoinPolylines(0.5));
    ASSERT_EQ(g_loose_polylines.count, 1);
    EXPECT_EQ(linesOf(g_loose_polylines)[0]->npts, 8);
}

TEST_F(CnvJoin, SegmentsMeetOverPassesAndTheFirstLineKeepsItsPenAndId) {
    load({newCnvLine({{0, 0, 0}, {10, 0, 0}}, 1, 1), newCnvLine({{10, 10, 0}, {0, 10.3, 0}}, 2, 2),
          newCnvLine({{10, 0, 0}, {10, 10, 0}}, 2, 3)});
    EXPECT_TRUE(cnvJoinPolylines(0.5));
    EXPECT_EQ(g_loose_polylines.count, 2) << "B-C joins A-B; C-D was kept before";
    EXPECT_TRUE(cnvJoinPolylines(0.5));
    ASSERT_EQ(g_loose_polylines.count, 1);
    EXPECT_FALSE(cnvJoinPolylines(0.5));
    const VCnvPolyline& line = *linesOf(g_loose_polylines)[0];
    EXPECT_TRUE(samePoints(pointsOf(line), {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10.3, 0}}));
    EXPECT_EQ(line.pen(), 1);
    EXPECT_EQ(line.id, 1);
}

TEST_F(CnvJoin, ZeroLengthLinesNeitherJoinNorAbsorb) {
    load({newCnvLine({{10, 0, 0}, {10, 0, 0}}), newCnvLine({{10, 0, 0}, {20, 0, 0}}),
          newCnvLine({{20, 0, 0}, {20, 0, 0}}), newCnvLine({{5, 5, 0}})});
    EXPECT_FALSE(cnvJoinPolylines(0.5));
    EXPECT_EQ(g_loose_polylines.count, 4);
}

// The search starts at the line that took the last partner: a stroke that reaches both open lines
// goes to the one that grew last, not to the first in the list.
TEST_F(CnvJoin, SearchStartsAtTheLineThatTookTheLastPartner) {
    VCnvPolyline* left = newCnvLine({{-10, 0, 0}, {0, 0, 0}}, 1, 1);
    VCnvPolyline* right = newCnvLine({{20, 0, 0}, {10, 0, 0}}, 1, 2);
    load({left, right, newCnvLine({{20, 5, 0}, {20, 0.2, 0}}, 1, 3),
          newCnvLine({{0, 0.3, 0}, {10, 0.3, 0}}, 1, 4)});
    EXPECT_TRUE(cnvJoinPolylines(0.5));
    ASSERT_EQ(g_loose_polylines.count, 2);
    EXPECT_EQ(left->npts, 2) << "left was walked past: the cursor sat on right";
    EXPECT_TRUE(samePoints(pointsOf(*right),
                           {{0, 0.3, 0}, {10, 0.3, 0}, {10, 0, 0}, {20, 0, 0}, {20, 0.2, 0}, {20, 5, 0}}));
}

// A ring closed by joins starts again where its first stroke started.
TEST_F(CnvJoin, ClosedRingStartsAgainAtItsEntryPoint) {
    load({newCnvLine({{5, 0, 0}, {10, 0, 0}, {10, 10, 0}}), newCnvLine({{0, 10, 0}, {0, 0, 0}, {5, 0, 0}}),
          newCnvLine({{10, 10, 0}, {0, 10, 0}}), newCnvLine({{50, 50, 0}, {60, 50, 0}})});
    EXPECT_TRUE(cnvJoinPolylines(0.5));
    ASSERT_EQ(g_loose_polylines.count, 2);
    const VCnvPolyline& ring = *linesOf(g_loose_polylines)[0];
    ASSERT_TRUE(ring.isClosed());
    EXPECT_TRUE(
        samePoints(pointsOf(ring), {{5, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}, {5, 0, 0}}));
}

namespace {

// One joining pass walked the plain way, over every kept line from the cursor: what the grid of
// open ends and the chains of grown lines must reproduce exactly. The junctions are read first, and
// tangled strokes redrawn, as the pass does.
bool plainJoinPass(std::vector<VCnvPolyline*>& lines) {
    if (cnvJunctionsUnread(*lines.front())) {
        const CnvJunctionReading reading = cnvReadJunctions(lines, 0.5);
        if (!reading.tangled.empty()) {
            cnvRedrawTangledStrokes(lines, reading, 0.5 + 1e-6);
        }
    }
    std::vector<VCnvPolyline*> kept;
    size_t cursor = 0;
    point3d entry;
    bool joined = false;
    for (VCnvPolyline* line : lines) {
        bool taken = false;
        for (size_t i = 0; i < kept.size() && !taken; ++i) {
            const size_t at = (cursor + i) % kept.size();
            if (kept[at]->length(false) >= 1e-6 && kept[at]->joinWith(*line, 0.5)) {
                cursor = at;
                taken = true;
            }
        }
        if (taken) {
            delete line;
            joined = true;
            continue;
        }
        if (!kept.empty()) {
            kept.back()->startNearest(entry);
        }
        kept.push_back(line);
        entry = line->points[0];
    }
    lines = kept;
    return joined;
}

}  // namespace

// Crowded random strokes, where many lines could take each stroke: the walk order alone decides.
TEST_F(CnvJoin, GridOfEndsPicksThePartnersAPlainWalkPicks) {
    std::mt19937 engine(3);
    std::uniform_int_distribution<int> corner(0, 12);
    std::uniform_real_distribution<double> jitter(-0.3, 0.3);
    const auto point = [&]() {
        return point3d{corner(engine) + jitter(engine), corner(engine) + jitter(engine), 0};
    };
    std::vector<VCnvPolyline*> plain;
    for (int i = 0; i < 3000; ++i) {
        const PointVector stroke{point(), point(), point()};
        load({newCnvLine(stroke)});
        plain.push_back(newCnvLine(stroke));
    }
    int passes = 0;
    while (true) {
        const bool joined = cnvJoinPolylines(0.5);
        ASSERT_EQ(plainJoinPass(plain), joined) << "pass " << passes;
        ++passes;
        if (!joined) {
            break;
        }
    }
    const std::vector<VCnvPolyline*> gridded = linesOf(g_loose_polylines);
    ASSERT_EQ(gridded.size(), plain.size());
    for (size_t i = 0; i < plain.size(); ++i) {
        EXPECT_TRUE(samePoints(pointsOf(*gridded[i]), pointsOf(*plain[i]), 0)) << "line " << i;
        delete plain[i];
    }
    EXPECT_GT(passes, 2);
}

// An end that a junction promised to another joins only that one, and an end without a promise only
// ends without one; when the nearest pair may not join, the nearest pair that may is taken, and the
// line keeps the keys of the ends that stay.
TEST_F(CnvJoin, PromisedEndsJoinOnlyTheirMates) {
    struct Row {
        const char* name;
        int qLastMate;   // the mate of q's last end, whose key is 11
        int pFirstMate;  // the mate of p's first end, whose key is 20
        PointVector joined;
    };
    const PointVector q{{0, 0, 0}, {10, 0, 0}};
    const PointVector p{{10.1, 0, 0}, {0.3, 0.2, 0}};
    const Row rows[] = {
        {"no promises: the nearest ends", -1, -1, {{0, 0, 0}, {10, 0, 0}, {10.1, 0, 0}, {0.3, 0.2, 0}}},
        {"promised to each other", 20, 11, {{0, 0, 0}, {10, 0, 0}, {10.1, 0, 0}, {0.3, 0.2, 0}}},
        {"q's end promised elsewhere", 99, -1, {{10.1, 0, 0}, {0.3, 0.2, 0}, {0, 0, 0}, {10, 0, 0}}},
        {"p's end promised elsewhere", -1, 99, {{10.1, 0, 0}, {0.3, 0.2, 0}, {0, 0, 0}, {10, 0, 0}}},
    };
    for (const Row& row : rows) {
        std::unique_ptr<VCnvPolyline> qLine(newCnvLine(q));
        std::unique_ptr<VCnvPolyline> pLine(newCnvLine(p));
        qLine->end_key[0] = 10;
        qLine->end_key[1] = 11;
        qLine->end_mate[1] = row.qLastMate;
        pLine->end_key[0] = 20;
        pLine->end_key[1] = 21;
        pLine->end_mate[0] = row.pFirstMate;
        ASSERT_TRUE(qLine->joinWith(*pLine, 0.5)) << row.name;
        EXPECT_TRUE(samePoints(pointsOf(*qLine), row.joined)) << row.name;
        const bool pFirst = row.joined.front().x == 10.1;
        EXPECT_EQ(qLine->end_key[0], pFirst ? 20 : 10) << row.name;
        EXPECT_EQ(qLine->end_key[1], pFirst ? 11 : 21) << row.name;
    }
    std::unique_ptr<VCnvPolyline> qLine(newCnvLine(q));
    std::unique_ptr<VCnvPolyline> pLine(newCnvLine({{10.1, 0, 0}, {10.1, 9, 0}}));
    qLine->end_mate[1] = 99;
    EXPECT_FALSE(qLine->joinWith(*pLine, 0.5)) << "the only ends in reach may not join";
}

namespace {

// A grid of squares of side 20, each side of each square a stroke of its own, so a side that two
// squares share is drawn twice; every end stops short of its corner or runs past it by 0.05 to 0.2,
// and the strokes run either way, in random order.
std::vector<PointVector> gridStrokes(int columns, int rows, std::mt19937& engine) {
    std::uniform_real_distribution<double> nudge(0.05, 0.2);
    const auto nudged = [&](const point3d& end, const point3d& other) {
        const double t = (engine() % 2 ? 1 : -1) * nudge(engine) / 20;
        return point3d{end.x + t * (other.x - end.x), end.y + t * (other.y - end.y), 0};
    };
    std::vector<PointVector> strokes;
    for (int i = 0; i < columns; ++i) {
        for (int j = 0; j < rows; ++j) {
            const double x = 20.0 * i, y = 20.0 * j;
            const point3d corners[4] = {{x, y, 0}, {x + 20, y, 0}, {x + 20, y + 20, 0}, {x, y + 20, 0}};
            for (int k = 0; k < 4; ++k) {
                const point3d& a = corners[k];
                const point3d& b = corners[(k + 1) % 4];
                PointVector stroke{nudged(a, b), nudged(b, a)};
                if (engine() % 2) {
                    std::swap(stroke[0], stroke[1]);
                }
                strokes.push_back(stroke);
            }
        }
    }
    std::shuffle(strokes.begin(), strokes.end(), engine);
    return strokes;
}

}  // namespace

// Where three or more stroke ends meet, each stroke goes on along its own square: the rings that
// joining makes are the squares, whatever the order and direction of the strokes, and a plain walk
// over every kept line joins alike.
TEST_F(CnvJoin, TouchingSquaresDrawnSideBySideBecomeOneRingEach) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::mt19937 engine(seed);
        std::vector<VCnvPolyline*> plain;
        for (const PointVector& stroke : gridStrokes(3, 2, engine)) {
            load({newCnvLine(stroke)});
            plain.push_back(newCnvLine(stroke));
        }
        while (cnvJoinPolylines(0.5)) {
            plainJoinPass(plain);
        }
        const std::vector<VCnvPolyline*> joined = linesOf(g_loose_polylines);
        ASSERT_EQ(joined.size(), plain.size()) << seed;
        for (size_t i = 0; i < plain.size(); ++i) {
            EXPECT_TRUE(samePoints(pointsOf(*joined[i]), pointsOf(*plain[i]), 0)) << seed << " line " << i;
            delete plain[i];
        }
        cnvCloseAndOrient();
        ASSERT_EQ(g_loose_polylines.count, 6) << seed;
        for (VCnvPolyline* ring : joined) {
            EXPECT_TRUE(ring->isClosed()) << seed;
            EXPECT_NEAR(std::fabs(polygonArea(ring->npts, ring->points)), 400, 0.1) << seed;
        }
        TearDown();
    }
}
