// The order of a part's lines, the start points of closed lines and the direction of lines.
#include "converter/part_line_order.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/converter/hpgl_testing.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// A short line of a pen from start, one unit up.
LineSpec stroke(int pen, point3d start) {
    return {pen, {start, {start.x, start.y + 1}}};
}

// The positions of the list's lines in specs, in list order.
std::vector<int> orderOf(const col_list<VCnvPolyline>& list, const LineList& lines, int count) {
    // Lines are matched by identity, not by their points, so two equal strokes keep separate
    // positions. A line that is not from specs adds nothing, which leaves the result shorter than
    // the list and fails the comparison.
    std::vector<int> order;
    const col_list_node* node = list.first;
    for (int i = 0; i < list.count; ++i, node = node->next) {
        for (int k = 0; k < count; ++k) {
            if (lines.list.data_of(lines.list.node_at(k)) == list.data_of(node)) {
                order.push_back(k);
            }
        }
    }
    return order;
}

// Three bools in a row are easy to swap: sort by pen, invert the pen sort, order by nearest start.
CnvSettings settings(bool sortTools, bool invSortTools, bool optimize) {
    CnvSettings s;
    s.sort_tools = sortTools;
    s.inv_sort_tools = invSortTools;
    s.optimize_part_lines = optimize;
    return s;
}

TEST(PartLineOrder, SortsByPenThenByNearestStartWithinEachRun) {
    const std::vector<LineSpec> fourLines = {stroke(1, {5, 0}), stroke(2, {9, 0}), stroke(2, {1, 0}),
                                             stroke(1, {2, 0})};
    const std::vector<LineSpec> runs = {stroke(1, {5, 0}), stroke(1, {1, 0}), stroke(2, {0, 0}),
                                        stroke(1, {4, 0}), stroke(1, {2, 0})};
    struct Case {
        const char* name;
        std::vector<LineSpec> specs;
        CnvSettings settings;
        std::vector<int> order;
    };
    const Case cases[] = {
        {"defaults: pens descending, nearest the origin first", fourLines, CnvSettings{}, {2, 1, 3, 0}},
        {"both pen sorts: ascending", fourLines, settings(true, true, true), {3, 0, 2, 1}},
        {"no pen sort: each run of one pen on its own, in place",
         runs,
         settings(false, false, true),
         {1, 0, 2, 4, 3}},
        {"pens sorted, lines kept in their order", fourLines, settings(false, true, false), {1, 2, 0, 3}},
        {"nothing", runs, settings(false, false, false), {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        LineList lines(c.specs);
        // Only the copy is sorted. lines.list keeps the order of the specs and serves as the
        // reference for orderOf.
        col_list<VCnvPolyline> part(lines.list);
        cnvSortPartLines(part, c.settings);
        EXPECT_EQ(orderOf(part, lines, int(c.specs.size())), c.order) << c.name;
    }
}

// The walk goes from the origin to the nearest start, then on from that line's end. In the first
// case B ends at (0, 3), about 3.6 from C and 4.2 from A, so C follows. In the second case C and D
// both start 5 from A's end at (10, 0). A tie goes to the line examined first, and that depends on
// where the cursor stands after A is taken out.
TEST(PartLineOrder, NearestStartFromTheCursorWithTheFirstLineWinningTies) {
    struct Case {
        const char* name;
        std::vector<LineSpec> specs;
        std::vector<int> order;
    };
    const Case cases[] = {
        // The walk starts at A, the first line; C is no nearer than B.
        {"starts 3, 2, 2: B first", {stroke(1, {3, 0}), stroke(1, {0, 2}), stroke(1, {-2, 0})}, {1, 2, 0}},
        // A goes first and the cursor moves back onto D; C and D start equally near A's end.
        {"A, B, C, D: D before C",
         {{1, {{1, 0}, {10, 0}}},
          {1, {{30, 0}, {31, 0}}},
          {1, {{10, 5}, {12, 5}}},
          {1, {{10, -5}, {11, -5}}}},
         {0, 3, 2, 1}},
        {"one line", {stroke(1, {7, 7})}, {0}},
        {"no lines", {}, {}},
    };
    for (const Case& c : cases) {
        LineList lines(c.specs);
        col_list<VCnvPolyline> list(lines.list);
        cnvOrderByNearest(list);
        EXPECT_EQ(orderOf(list, lines, int(c.specs.size())), c.order) << c.name;
        // The cursor must come back to the first line, for the empty list as well.
        EXPECT_EQ(list.current, list.first) << c.name;
    }
}

const PointVector kRectangle = {{0, 0}, {10, 0}, {10, 5}, {0, 5}, {0, 0}};  // A, B, C, D, A

// Corner A is a right angle too, but the search takes vertex 1, which is B. The line then starts
// and ends at B: the old closing repeat of A goes and B is repeated instead, so the count stays
// five.
TEST(PartLineOrder, FindCornerStartsAtTheFirstRightAngleAndSaysWhere) {
    VCnvPolyline line(int(kRectangle.size()), kRectangle.data());
    CaptureStderr();
    line.findCorner();
    EXPECT_EQ(GetCapturedStderr(), "Found corner near 10.000000,0.000000 @ 1\n");
    EXPECT_TRUE(samePoints(pointsOf(line), {{10, 0}, {10, 5}, {0, 5}, {0, 0}, {10, 0}}));
}

// A line counts as closed here when its last point repeats its first.
TEST(PartLineOrder, StartPointsMoveOnlyClosedLines) {
    struct Case {
        const char* name;
        PointVector points;
        void (*move)(VCnvPolyline&);
        PointVector expected;
    };
    // The same rectangle without the closing repeat, so only the missing closure can explain why
    // its points stay put.
    const PointVector open = {{0, 0}, {10, 0}, {10, 5}, {0, 5}};
    const Case cases[] = {
        {"upper right",
         kRectangle,
         [](VCnvPolyline& l) { l.startUpperRight(); },
         {{10, 5}, {0, 5}, {0, 0}, {10, 0}, {10, 5}}},
        {"nearest the first vertex: unchanged", kRectangle,
         [](VCnvPolyline& l) {
             // A is the nearest corner, about 1.4 away, and the line starts there already.
             l.startNearest({-1, -1});
         },
         kRectangle},
        {"nearest D",
         kRectangle,
         [](VCnvPolyline& l) {
             // D is 1 away and A is 4 away, so the start moves to D.
             l.startNearest({0, 4});
         },
         {{0, 5}, {0, 0}, {10, 0}, {10, 5}, {0, 5}}},
        {"open: corner", open, [](VCnvPolyline& l) { l.findCorner(); }, open},
        {"open: nearest", open,
         [](VCnvPolyline& l) {
             // This is exactly the last vertex, so a closed line would have been turned to start
             // there.
             l.startNearest({0, 5});
         },
         open},
        {"open: upper right", open, [](VCnvPolyline& l) { l.startUpperRight(); }, open},
    };
    for (const Case& c : cases) {
        VCnvPolyline line(int(c.points.size()), c.points.data());
        CaptureStderr();
        c.move(line);
        // Nothing may be printed, not even by findCorner when the line is open.
        EXPECT_EQ(GetCapturedStderr(), "") << c.name;
        EXPECT_TRUE(samePoints(pointsOf(line), c.expected)) << c.name;
    }
}

// A line is kept when its direction from first to last point lies between 0 and hi, and turned
// round otherwise. Straight right, angle 0, is still inside the range, and a line without length
// is kept.
TEST(PartLineOrder, OrientDirectionMakesLinesRunUpOrRight) {
    // About 3.1e-6 below half a turn, so that a line running straight left falls outside the range
    // and is reversed. With an upper limit of 2 * M_PI the same line stays as it is.
    const double almostHalfTurn = 3.1415895119971395;
    struct Case {
        point3d end;
        double hi;
        bool reversed;
    };
    const Case cases[] = {
        {{-5, 0}, almostHalfTurn, true}, {{0, -5}, almostHalfTurn, true}, {{5, 0}, almostHalfTurn, false},
        {{0, 5}, almostHalfTurn, false}, {{0, 0}, almostHalfTurn, false}, {{-5, 0}, 2 * M_PI, false},
    };
    for (const Case& c : cases) {
        const PointVector points = {{0, 0}, c.end};
        VCnvPolyline line(2, points.data());
        line.orientDirection(0, c.hi, 0);
        EXPECT_TRUE(samePoints(pointsOf(line), c.reversed ? PointVector{c.end, {0, 0}} : points))
            << c.end << " up to " << c.hi;
    }
}

}  // namespace
