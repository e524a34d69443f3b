// Joining loose strokes: which ends meet, how the points run afterwards, and the passes' order.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "converter/line_cleanup.h"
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
// open ends must reproduce exactly.
bool plainJoinPass(std::vector<VCnvPolyline*>& lines) {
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
