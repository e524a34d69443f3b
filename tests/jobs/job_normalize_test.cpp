/*
 * Covers what a job does with its cut list apart from cutting: finding lines and material under a
 * point, moving a loaded drawing to its place on the table, and choosing the order of cutting.
 * Most tests fill a job by hand with short lines, call one operation, then read the list back by
 * index, because ordering moves the same line objects to other slots and may turn them or give
 * them new ids. Preferences select the variants and are set before the call. The last test checks
 * the rules of ordering on random jobs instead of fixed results.
 */
#include "geometry/polyline_geometry.h"
#include "jobs/job.h"
#include "jobs/polyline_order.h"
#include "tests/jobs/job_lines.h"
#include "tests/support/control/scoped_prefs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

namespace {

using testsupport::ScopedPrefs;

using Points = std::vector<point3d>;

// A job whose cut list holds the lines, ids 0, 1, 2, ... in order.
void fill(Job& job, const std::vector<Polyline*>& lines) {
    for (Polyline* p : lines) {
        // The id is the number of lines already there, so repeated calls extend the list and its
        // numbering instead of starting again at 0.
        p->id = int(job.polylines.count);
        job.polylines.append(p);
    }
    job.state = kJobReady;
}

// The limit itself is excluded: a distance of 9.9 finds the line and 10 finds nothing. The point
// 503,504 is 5 away from the single point at 500,500, so a line without length can be picked too.
TEST(JobPicking, NearestLineWithinTen) {
    ScopedPrefs prefs;
    Job job;
    fill(job,
         {newLine({{0, 0, 0}, {100, 0, 0}}), newLine({{0, 10, 0}, {100, 10, 0}}), newLine({{500, 500, 0}})});
    EXPECT_EQ(job.polylineNear({50, -9.9, 0}), job.polylines[0]);
    EXPECT_EQ(job.polylineNear({50, -10, 0}), nullptr);
    EXPECT_EQ(job.polylineNear({50, 5, 0}), job.polylines[0]) << "equal distances keep the earlier";
    EXPECT_EQ(job.polylineNear({503, 504, 0}), job.polylines[2]);
}

// Dragging from right to left takes every line that touches the rectangle, from left to right only
// those wholly inside. The line from X 50 to 150 leaves the area 0 to 100 and so counts only in
// the first. The one along Y 50 lies on the border and counts in both.
TEST(JobPicking, RectangleByDragDirection) {
    ScopedPrefs prefs;
    Job job;
    fill(job, {newLine({{10, 10, 0}, {20, 20, 0}}), newLine({{50, 25, 0}, {150, 25, 0}}),
               newLine({{300, 0, 0}}), newLine({{0, 50, 0}, {100, 50, 0}})});
    PolylineArray crossing, window;
    job.polylinesInRect(crossing, {100, 0, 0}, {0, 50, 0});
    job.polylinesInRect(window, {0, 50, 0}, {100, 0, 0});
    ASSERT_EQ(crossing.count, 3u);
    EXPECT_EQ(crossing[1], job.polylines[1]);
    ASSERT_EQ(window.count, 2u) << "wholly inside, the border included";
    EXPECT_EQ(window[0], job.polylines[0]);
    EXPECT_EQ(window[1], job.polylines[3]);
}

// Without contours the box around the lines decides, here X 10 to 150 and Y 10 to 25 with the
// border included. Contours replace the box: 20,20 is inside one and counts as material, 50,50 is
// inside two and does not, and 150,25 is now outside although the box still holds it.
TEST(JobPicking, MaterialIsTheBoxOrInsideAnOddNumberOfContours) {
    ScopedPrefs prefs;
    prefs->limit_max = {1000, 1000, 100};
    Job job;
    fill(job, {newLine({{10, 10, 0}, {20, 20, 0}}), newLine({{50, 25, 0}, {150, 25, 0}})});
    EXPECT_TRUE(job.isInsideMaterial({10, 10, 0}));
    EXPECT_TRUE(job.isInsideMaterial({150, 25, 0}));
    EXPECT_FALSE(job.isInsideMaterial({150.01, 25, 0}));
    job.contours.append(newLine({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}, {0, 0, 0}}, -1));
    job.contours.append(newLine({{40, 40, 0}, {60, 40, 0}, {60, 60, 0}, {40, 60, 0}, {40, 40, 0}}, -1));
    EXPECT_TRUE(job.isInsideMaterial({20, 20, 0}));
    EXPECT_FALSE(job.isInsideMaterial({50, 50, 0})) << "a hole";
    EXPECT_FALSE(job.isInsideMaterial({150, 25, 0}));
}

// Mirroring gives 1000 - 100 = 900, and the offset then makes it 905; applied first, the offset
// would give 895. The quarter turn takes 100,50 to 950,100 and the offset to 955,102. The length
// of 10 must come through unchanged in every case.
TEST(JobNormalize, TableTransformsThenTheOffset) {
    struct {
        const char* what;
        bool mirrorX, rotate;
        point3d expected;
    } const cases[] = {
        {"mirrored X", true, false, {905, 52, 0}},
        {"turned a quarter", false, true, {955, 102, 0}},
        {"neither", false, false, {105, 52, 0}},
    };
    for (const auto& c : cases) {
        ScopedPrefs prefs;
        prefs->limit_max = {1000, 1000, 100};
        prefs->mirror_x = c.mirrorX;
        prefs->rotate_xy_90 = c.rotate;
        prefs->offset = {5, 2, 0};
        Job job;
        fill(job, {newLine({{100, 50, 0}, {100, 60, 0}})});
        job.normalizeAfterLoad();
        const point3d& p = job.polylines[0]->points[0];
        EXPECT_NEAR(p.x, c.expected.x, 1e-9) << c.what;
        EXPECT_NEAR(p.y, c.expected.y, 1e-9) << c.what;
        EXPECT_NEAR(job.total_length, 10, 1e-9) << c.what;
    }
}

// The lines change slots but each keeps the id it was given, so the ids read 2, 1, 0 afterwards.
TEST(JobNormalize, ReversedOrderKeepsTheIds) {
    ScopedPrefs prefs;
    prefs->reverse_line_order = true;
    Job job;
    fill(job, {newLine({{0, 0, 0}}), newLine({{1, 0, 0}}), newLine({{2, 0, 0}})});
    job.normalizeAfterLoad();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(job.polylines[i]->id, 2 - i);
        EXPECT_EQ(job.polylines[i]->points[0].x, 2 - i);
    }
    EXPECT_EQ(job.total_length, 1.0) << "lines without length";
}

// Three lines across the table on each of two pages: the second page's order starts at the far end.
TEST(JobNormalize, OddPagesStartAtTheLimit) {
    // The direction of the roll decides which axis lies across the table: Y when the material
    // moves along X, otherwise X.
    for (bool rollX : {false, true}) {
        ScopedPrefs prefs;
        prefs->limit_max = {1000, 1000, 100};
        prefs->optimize_path = true;
        prefs->roll_x_direction = rollX;
        Job job;
        for (int page = 0; page < 2; ++page) {
            JobPage* p = new JobPage;
            // Given out of order, so that a page left unsorted would begin at 500 and fail both
            // checks.
            for (double at : {500.0, 1000.0, 0.0}) {
                const point3d a = rollX ? point3d{0, at, 0} : point3d{at, 0, 0};
                p->polylines.append(newLine({a, {a.x + 1, a.y + 1, 0}, {a.x + 2, a.y, 0}}));
            }
            job.pages.append(p);
        }
        job.firstPage();
        job.normalizeAfterLoad();
        // An ordered line may be entered at either end, and the ends lie 2 apart in X. The checks
        // therefore allow a margin of 10 instead of asking for exactly 0 or 1000.
        auto firstAt = [&](col_list_node* node) {
            const point3d& p = JobPageList::data_of(node)->polylines[0]->points[0];
            return rollX ? p.y : p.x;
        };
        EXPECT_LT(firstAt(job.pages.first), 10) << rollX;
        EXPECT_GT(firstAt(job.pages.first->next), 990) << rollX;
    }
}

// An empty list answers with null. Plain indexing ignores the cursor, while at counts from it and
// wraps: with the cursor at 2 in a list of three, at(2) is slot (2 + 2) mod 3 = 1.
TEST(CuttingOrder, ListAccessorsWrapRoundTheCursor) {
    ScopedPrefs prefs;
    Job job;
    EXPECT_EQ(job.polylines.first(), nullptr);
    EXPECT_EQ(job.polylines.at(1), nullptr);
    fill(job, {newLine({{0, 0, 0}}), newLine({{1, 0, 0}}), newLine({{2, 0, 0}})});
    job.polylines.setCursor(2);
    EXPECT_EQ(job.polylines.first(), job.polylines[0]);
    EXPECT_EQ(job.polylines.current(), job.polylines[2]);
    EXPECT_EQ(job.polylines.at(2), job.polylines[1]);
}

// The second line is nearer to the start and would go first if anything were sorted. The id of 7
// shows that a list this short is not renumbered either.
TEST(CuttingOrder, TwoLinesStayAsTheyAre) {
    ScopedPrefs prefs;
    Job job;
    fill(job, {newLine({{50, 0, 0}}), newLine({{0, 0, 0}})});
    job.polylines[0]->id = 7;
    job.cuttingOrder(job.polylines, {0, 0, 0});
    EXPECT_EQ(job.polylines[0]->id, 7);
    EXPECT_EQ(job.polylines[0]->points[0].x, 50);
}

// Three points lie exactly 10 from the start: both ends of the first line and the first point of
// the second. The third line is there because a list of two would be left as it is.
TEST(CuttingOrder, EqualDistancesTakeTheFirstFoundByItsFirstPoint) {
    ScopedPrefs prefs;
    prefs->optimize_nearest = true;
    Job job;
    Polyline* both = newLine({{10, 0, 0}, {0, 10, 0}});
    Polyline* byFirst = newLine({{0, -10, 0}, {-10, -10, 0}});
    Polyline* far = newLine({{500, 0, 0}, {600, 0, 0}});
    fill(job, {both, byFirst, far});
    job.cuttingOrder(job.polylines, {0, 0, 0});
    EXPECT_EQ(job.polylines[0], both);
    EXPECT_EQ(both->points[0].x, 10) << "entered at its first point";
    EXPECT_EQ(both->id, 0);
}

// The start is at the origin, yet the line at 500,500 goes first because it holds the first slot.
// From there 10,0 is slightly nearer than 0,0, so the tool 1 lines follow in the reverse of their
// original order.
TEST(CuttingOrder, TheFirstSlotsToolLeadsTheChain) {
    ScopedPrefs prefs;
    prefs->optimize_nearest = true;
    Job job;
    Polyline* other = newLine({{500, 500, 0}}, 2);
    fill(job, {other, newLine({{0, 0, 0}}), newLine({{10, 0, 0}})});
    job.cuttingOrder(job.polylines, {0, 0, 0});
    EXPECT_EQ(job.polylines[0], other) << "only lines of the first slot's tool are candidates";
    EXPECT_EQ(job.polylines[1]->points[0].x, 10) << "nearest to where the tool-2 line ended";
}

// Order 2 puts the higher tool first, 1 the lower, and 0 keeps the lines as they stand. The fifth
// line is last in the list but has the lower phase, so it takes slot 0 in all three cases and the
// tools are compared from slot 1 on.
TEST(CuttingOrder, ToolOrderGroupsWithinACutPhase) {
    struct {
        int toolOrder;
        int tools[4];
    } const cases[] = {{2, {5, 5, 1, 1}}, {1, {1, 1, 5, 5}}, {0, {1, 5, 1, 5}}};
    for (const auto& c : cases) {
        ScopedPrefs prefs;
        prefs->tool_order = c.toolOrder;
        Job job;
        fill(job, {newLine({{0, 0, 0}}, 1), newLine({{1, 0, 0}}, 5), newLine({{2, 0, 0}}, 1),
                   newLine({{3, 0, 0}}, 5), newLine({{4, 0, 0}}, 1, 0)});
        // A finished state and a box that is not zero, so that the checks at the end can see
        // sortPolylines replace both.
        job.state = kJobDone;
        job.box_max = {1, 1, 1};
        job.sortPolylines();
        EXPECT_EQ(job.polylines[0]->cut_phase, 0) << "the phase comes first";
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(job.polylines[i + 1]->tool, c.tools[i]) << c.toolOrder << " at " << i;
        }
        EXPECT_EQ(job.state, kJobError);
        // The box is cleared, not measured again: the line at X 4 would otherwise give 4.
        EXPECT_EQ(job.box_max.x, 0);
    }
}

// The first line ends at Y 10, so the second is entered at its Y 10 end and left at Y 0, where the
// third begins.
TEST(CuttingOrder, OpenLinesTurnTowardsTheNextStart) {
    ScopedPrefs prefs;
    Job job;
    fill(job, {newLine({{0, 0, 0}, {0, 10, 0}}), newLine({{100, 10, 0}, {100, 0, 0}}),
               newLine({{200, 0, 0}, {200, 10, 0}})});
    job.cuttingOrder(job.polylines, {0, 0, 0});
    EXPECT_EQ(job.polylines[1]->points[0].y, 10) << "entered where the previous line ended";
}

// Whether the travel between the lines' first points crosses itself.
bool travelCrosses(const PolylineArray& list) {
    // Writing i + 1 < count instead of i < count - 1 keeps an empty list from wrapping the
    // unsigned count. Each line must have at least one point.
    for (unsigned i = 0; i + 1 < list.count; ++i) {
        // Neighbouring stretches of travel share a point, so the comparison starts two further on.
        for (unsigned j = i + 2; j + 1 < list.count; ++j) {
            point3d at;
            if (intersectSegments(list[i]->points[0], list[i + 1]->points[0], list[j]->points[0],
                                  list[j + 1]->points[0], at)) {
                return true;
            }
        }
    }
    return false;
}

TEST(CuttingOrder, AChainThatCrossesItselfComesOutUncrossed) {
    for (bool nearestOnly : {true, false}) {
        ScopedPrefs prefs;
        prefs->optimize_nearest = nearestOnly;
        Job job;
        for (const point3d& p :
             Points{{12, 11, 0}, {20, 8, 0}, {16, 0, 0}, {19, 1, 0}, {1, 11, 0}, {9, 20, 0}}) {
            // One call for each point; fill goes on numbering, so the ids run from 0 to 5.
            fill(job, {newLine({p})});
        }
        job.cuttingOrder(job.polylines, {0, 0, 0});
        // The same six points are ordered both ways: the plain nearest chain has to cross itself
        // here, or the other half of the test would prove nothing.
        EXPECT_EQ(travelCrosses(job.polylines), nearestOnly) << "the plain chain crosses, the order does not";
    }
}

// Random jobs, some lines of one point or none: the order is a permutation with fresh ids.
TEST(CuttingOrder, RandomJobsComeOutAsPermutationsInPhaseAndIdOrder) {
    // A fixed seed, so the engine gives the same sequence on every run and a failing round can be
    // repeated.
    std::mt19937 random(55);
    std::uniform_real_distribution<double> coordinate(0, 1000);
    for (int round = 0; round < 500; ++round) {
        ScopedPrefs prefs;
        // One round in five uses the plain chain, 100 of the 500.
        prefs->optimize_nearest = round % 5 == 0;
        Job job;
        // From 3 to 32 lines, as fewer than three would not be reordered.
        const int n = 3 + int(random() % 30);
        std::vector<Polyline*> lines;
        for (int i = 0; i < n; ++i) {
            Points points;
            const int count = int(random() % 5);
            for (int k = 0; k < count; ++k) {
                points.push_back({coordinate(random), coordinate(random), 0});
            }
            // Half of the slots turn a line of four points into a closed one by repeating its
            // first point.
            if (count == 4 && i % 2) {
                points.push_back(points[0]);
            }
            lines.push_back(newLine(points, 1 + int(random() % 3), int(random() % 2)));
        }
        fill(job, lines);
        job.cuttingOrder(job.polylines, {0, 0, 0});
        ASSERT_EQ(job.polylines.count, unsigned(n));
        std::set<Polyline*> seen;
        std::set<int> ids;
        for (unsigned i = 0; i < job.polylines.count; ++i) {
            seen.insert(job.polylines[i]);
            ids.insert(job.polylines[i]->id);
            // The plain chain numbers the lines by slot. The full order only promises that
            // neighbours ascend by comparePhase, so there an id may differ from its slot.
            if (prefs->optimize_nearest) {
                EXPECT_EQ(job.polylines[i]->id, int(i)) << "the plain chain, in its order";
            } else if (i) {
                EXPECT_LT(comparePhase(job.polylines[i - 1], job.polylines[i]), 0) << round;
            }
        }
        // Together with the unchanged count, equal sets mean that no line was lost or listed
        // twice.
        EXPECT_EQ(seen, std::set<Polyline*>(lines.begin(), lines.end())) << round;
        // n different ids with 0 as the lowest and n - 1 as the highest can only be the numbers 0
        // to n - 1, each used once.
        EXPECT_EQ(int(ids.size()), n);
        EXPECT_EQ(*ids.begin(), 0);
        EXPECT_EQ(*ids.rbegin(), n - 1);
    }
}

}  // namespace
