// The cut-job reader against small documents written by hand, one rule of the format at a time.
#include "config/toolbox_current.h"
#include "jobs/job.h"
#include "tests/jobs/cutjob_xml_testing.h"
#include "tests/support/control/scoped_prefs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include "tests/support/control/unowned.h"

namespace {

using namespace cutjobtest;
using testsupport::ScopedPrefs;

// Documents are put together from strings, read into a Job, and the job's fields are compared with
// values worked out by hand. The helpers nest: points go into a polyline, polylines into a tool,
// and tools into the root that cutfile supplies. Results also depend on machine settings such as
// axis limits, home position, work origins and warehouse use, so a test changes them through the
// fixture's prefs_ before it reads. Tests that run through a table take a new Job for each row, so
// nothing carries over from the row before.
const char* const kClockwiseSquareXml =
    "<point x='0' y='0'/><point x='0' y='10'/><point x='10' y='10'/><point x='10' y='0'/><point x='0' "
    "y='0'/>";
const char* const kCounterClockwiseSquareXml =
    "<point x='0' y='0'/><point x='10' y='0'/><point x='10' y='10'/><point x='0' y='10'/><point x='0' "
    "y='0'/>";

// Without points of its own a line is the counter-clockwise square, whose last point repeats the
// first. That alone does not make it closed; the closed attribute does.
std::string polylineElement(const std::string& attributes,
                            const std::string& points = kCounterClockwiseSquareXml) {
    return "<polyline " + attributes + ">" + points + "</polyline>";
}

// The id belongs to the tool element and does not choose the head tool of the lines in it:
// tool='5' on a line under id='1' gives tool 5.
std::string toolWith(const std::string& lines, const std::string& attributes = "id='1'") {
    return "<tool " + attributes + ">" + lines + "</tool>";
}

class CutJobXml : public testing::Test {
  protected:
    // One line under one tool; the only line the job holds afterwards.
    const Polyline& readOneLine(const std::string& attributes,
                                const std::string& points = kCounterClockwiseSquareXml,
                                const std::string& toolAttributes = "id='1'") {
        // EXPECT is used because ASSERT cannot leave a function that returns a value. A failed
        // read therefore goes on to the return, where the static empty line gives the caller
        // something valid to refer to. Otherwise the reference points into job_ and is good only
        // while job_ keeps that line.
        EXPECT_TRUE(readText(job_, cutfile(toolWith(polylineElement(attributes, points), toolAttributes))));
        EXPECT_EQ(job_.polylines.count, 1u) << attributes;
        static const Polyline none;
        return job_.polylines.count ? *job_.polylines[0] : none;
    }

    ScopedPrefs prefs_;
    Job job_;
};

TEST_F(CutJobXml, RootAttributesAndTheFirstStatistics) {
    const std::string document = cutfile(
        "<cutstats><totalparts count='12' area='345.5'/><material area='6000.25'/></cutstats>"
        "<cutstats><totalparts count='99' area='1'/><material area='2'/></cutstats>",
        " material='42' session_id='7' type_name='Steel 2mm'");
    ASSERT_TRUE(readText(job_, document));
    // The job's id comes from the root's material attribute.
    EXPECT_EQ(job_.id, 42);
    EXPECT_EQ(job_.session_id, 7);
    EXPECT_STREQ(job_.material_type_name, "Steel 2mm");
    EXPECT_EQ(job_.total_parts, 12);
    EXPECT_DOUBLE_EQ(job_.parts_area, 345.5);
    EXPECT_DOUBLE_EQ(job_.material_area, 6000.25);
    EXPECT_EQ(job_.state, kJobReady);
}

// Integers too large for an int and numbers beyond a double count as text that does not read.
TEST_F(CutJobXml, NumbersThatDoNotReadOrDoNotFitAreZero) {
    struct {
        const char* material;
        // Reading stops at the first character that does not belong to the number, so 12abc gives
        // 12 and abc gives 0. A number that does not fit becomes 0 and is not cut to the nearest
        // limit; 2147483647, the largest 32-bit int, still reads.
        int id;
    } cases[] = {{"12abc", 12},      {" -3", -3},         {"abc", 0},
                 {"99999999999", 0}, {"-99999999999", 0}, {"2147483647", 2147483647}};
    for (const auto& c : cases) {
        Job job;
        ASSERT_TRUE(readText(job, cutfile("", std::string(" material='") + c.material + "'")));
        EXPECT_EQ(job.id, c.id) << c.material;
    }
    struct {
        const char* x;
        // 7,5 ends at the comma and gives 7. Infinities and nan count as 0, whether spelled out or
        // reached by overflow, so they cannot get into coordinates.
        double value;
    } numbers[] = {{"1.5e2", 150}, {"7,5", 7}, {"1e999", 0}, {"-1e999", 0}, {"inf", 0}, {"nan", 0}, {"", 0}};
    for (const auto& n : numbers) {
        Job job;
        ASSERT_TRUE(readText(job, cutfile(std::string("<measure_point x='") + n.x + "' y='1'/>")));
        // An x that is present but does not read still makes a point, even when it is empty; only
        // a missing attribute drops the point.
        ASSERT_EQ(job.n_measure_points, 1) << n.x;
        EXPECT_EQ(job.measure_points[0].x, n.value) << n.x;
    }
}

TEST_F(CutJobXml, TheFirstToolThicknessFillsEveryToolAndLaterOnesOnlyTheirOwn) {
    struct {
        const char* what;
        double home_z;
        // With limits of -100 and 0 the middle is -50. A home at -10 lies above it and makes
        // thicknesses positive, one at -90 makes them negative, and the exact middle counts as the
        // lower side.
        double sign;
    } cases[] = {{"home nearer the upper limit", -10, 1},
                 {"home nearer the lower limit", -90, -1},
                 {"halfway", -50, -1}};
    prefs_->limit_min.z = -100;
    prefs_->limit_max.z = 0;
    for (const auto& c : cases) {
        prefs_->home_pos.z = c.home_z;
        Job job;
        // Tool 3 comes first with a thickness, so its 2 goes into entries 1 to 99; tool 5 then
        // changes entry 5 to 4. Ids 0 and 100 lie outside that range, tool 6 gives no thickness
        // and the last tool no id, so these four change nothing.
        ASSERT_TRUE(readText(
            job, cutfile("<tool id='3' material_thickness='2'/><tool id='5' material_thickness='4'/>"
                         "<tool id='0' material_thickness='8'/><tool id='100' material_thickness='8'/>"
                         "<tool id='6'/><tool material_thickness='8'/>")));
        EXPECT_EQ(job.thickness[0], 0) << c.what;
        for (int entry = 1; entry <= 99; ++entry) {
            EXPECT_EQ(job.thickness[entry], c.sign * (entry == 5 ? 4 : 2)) << c.what << ", entry " << entry;
        }
    }
}

TEST_F(CutJobXml, SmallHolesByCentreAndRadius) {
    const point3d centre{10, 10, 0}, start{8, 10, 0};
    const std::string hole = "cr='2' cx='10' cy='10'";
    for (bool tangential : {false, true}) {
        // The setting is looked up by head tool, and the hole below names tool 1.
        prefs_->tool_tangential[1] = tangential;
        Job job;
        ASSERT_TRUE(readText(job, cutfile(toolWith(polylineElement("tool='1' " + hole, "")))));
        ASSERT_EQ(job.polylines.count, 1u);
        const Points points = pointsOf(*job.polylines[0]);
        ASSERT_GT(points.size(), 8u);
        int centres = 0, starts = 0;
        for (const point3d& p : points) {
            // Every point is either the centre itself or lies on the circle of radius 2, so no
            // stray point can hide between them.
            EXPECT_NEAR(std::hypot(p.x - 10, p.y - 10), samePoint(p, centre) ? 0 : 2, 1e-9);
            centres += samePoint(p, centre);
            starts += samePoint(p, start);
        }
        // A tangential tool starts and ends on the circle at (8, 10) and never visits the centre.
        // Other tools start in the centre, go out to (8, 10), round the circle and back to the
        // centre.
        if (tangential) {
            EXPECT_TRUE(samePoint(points.front(), start));
            EXPECT_TRUE(samePoint(points.back(), start, 1e-9));
            EXPECT_EQ(centres, 0);
        } else {
            EXPECT_TRUE(samePoint(points.front(), centre));
            EXPECT_TRUE(samePoint(points[1], start));
            EXPECT_TRUE(samePoint(points.back(), centre));
            EXPECT_EQ(starts, 2) << "the cut runs over the start of the circle again";
        }
    }
    // Radius 6 without points gives no line. A cr of 0 does not make a circle, so the second line
    // is read from its points as usual and is the only one left.
    Job big;
    ASSERT_TRUE(readText(big, cutfile(toolWith(polylineElement("cr='6' cx='10' cy='10'", "") +
                                               polylineElement("cr='0'", kClockwiseSquareXml)))));
    ASSERT_EQ(big.polylines.count, 1u) << "a larger circle comes as points; without them it is skipped";
    EXPECT_EQ(big.polylines[0]->n_points, 5);
}

TEST_F(CutJobXml, HeadToolsAndWarehouseTools) {
    ToolBoxTable warehouse;
    // In the entries filled here the index is the tool number less 6: 7 is entry 1, 8 is entry 2
    // and 99 is entry 93. The holder is the head tool that carries it.
    warehouse.entries[1].holder = 3;   // tool 7
    warehouse.entries[93].holder = 2;  // tool 99
    warehouse.entries[2].holder = -1;  // tool 8, on no holder
    // The current toolbox is shared beyond this test, and the table above is a local that is only
    // lent to it, so the previous one is put back at the end.
    const std::shared_ptr<ToolBoxTable> previous = currentToolbox();
    setCurrentToolbox(testsupport::unowned(&warehouse));
    struct {
        const char* tool;
        bool use_toolbox;
        int head;
        // Tools 0 and 5 go to the head as they are. A warehouse tool becomes its holder and keeps
        // its own number beside it: 7 gives head tool 3 and warehouse tool 7. Where that is
        // impossible, because the warehouse is off, the tool has no holder or the number is out of
        // range like -1 and 100, the line falls back to head tool 1 and warehouse tool 0.
        int warehouse;
    } cases[] = {
        {"tool='-1'", true, 1, 0}, {"tool='0'", true, 0, 0},   {"tool='5'", true, 5, 0},
        {"tool='7'", true, 3, 7},  {"tool='99'", true, 2, 99}, {"tool='7'", false, 1, 0},
        {"tool='6'", false, 1, 0}, {"tool='100'", true, 1, 0}, {"tool='8'", true, 1, 0},
    };
    for (const auto& c : cases) {
        prefs_->use_toolbox = c.use_toolbox;
        Job job;
        ASSERT_TRUE(readText(job, cutfile(toolWith(polylineElement(c.tool)))));
        ASSERT_EQ(job.polylines.count, 1u);
        EXPECT_EQ(job.polylines[0]->tool, c.head)
            << c.tool << (c.use_toolbox ? " with" : " without") << " warehouse";
        EXPECT_EQ(job.polylines[0]->toolbox_tool, c.warehouse) << c.tool;
    }
    prefs_->use_toolbox = true;
    // Warehouse use switched on without a table must also end in head tool 1 and not in a null
    // access.
    setCurrentToolbox(nullptr);
    Job noWarehouse;
    ASSERT_TRUE(readText(noWarehouse, cutfile(toolWith(polylineElement("tool='7'")))));
    EXPECT_EQ(noWarehouse.polylines[0]->tool, 1);
    setCurrentToolbox(previous);
}

TEST_F(CutJobXml, ALineWithoutToolTakesTheHeadToolOfTheLineBefore) {
    ASSERT_TRUE(readText(
        job_, cutfile(toolWith(polylineElement("") + polylineElement("tool='4'")) +
                      toolWith(polylineElement("") + polylineElement("tool='7'") + polylineElement("")))));
    ASSERT_EQ(job_.polylines.count, 5u);
    // The first line has none before it and gets 1. The third takes 4 although it stands in
    // another tool element. Tool 7 falls back to 1 here, and the last line inherits that 1, not
    // the 7.
    const int expected[] = {1, 4, 4, 1, 1};
    for (unsigned i = 0; i < 5; ++i) {
        EXPECT_EQ(job_.polylines[i]->tool, expected[i]) << "line " << i;
        EXPECT_EQ(job_.polylines[i]->toolbox_tool, 0) << "line " << i;
    }
}

// A closed line's side is given for a counter-clockwise drawing; a clockwise one turns it round.
TEST_F(CutJobXml, CompensationSides) {
    // Starts inside the loop its later segments close, and outside it.
    const char* const startsInside =
        "<point x='5' y='5'/><point x='5' y='0'/><point x='10' y='0'/><point x='10' y='10'/>"
        "<point x='0' y='10'/><point x='0' y='2'/><point x='8' y='2'/>";
    // The last segment crosses the first at (0, 2), so the loop begins there and the start at x =
    // -5 lies outside it. In the drawing above the crossing is at (5, 2) and the start (5, 5) lies
    // within the loop.
    const char* const startsOutside =
        "<point x='-5' y='2'/><point x='10' y='2'/><point x='10' y='10'/><point x='0' y='10'/><point x='0' "
        "y='0'/>";
    struct {
        const char* attributes;
        const char* points;
        // A closed counter-clockwise line has -1; being clockwise turns the sign, being an outline
        // turns it too, and both together give -1 again. A line without a closing attribute gets 0
        // even if its ends meet. With force_close the start decides: inside the loop gives -1,
        // also for an outline, and outside gives 1.
        int side;
        bool out;
    } cases[] = {
        {"closed='true'", kCounterClockwiseSquareXml, -1, false},
        {"closed='true'", kClockwiseSquareXml, 1, false},
        {"closed='true' out='true'", kCounterClockwiseSquareXml, 1, true},
        {"closed='true' out='true'", kClockwiseSquareXml, -1, true},
        {"closed='false'", kCounterClockwiseSquareXml, -1, false},  // any value closes
        {"", kClockwiseSquareXml, 0, false},
        {"out='true'", kClockwiseSquareXml, 0, false},
        {"force_close='1'", startsInside, -1, false},
        {"force_close='1'", startsOutside, 1, false},
        {"force_close='1' out='true'", startsInside, -1, true},
    };
    for (const auto& c : cases) {
        Job job;
        ASSERT_TRUE(readText(job, cutfile(toolWith(polylineElement(c.attributes, c.points)))));
        ASSERT_EQ(job.polylines.count, 1u);
        EXPECT_EQ(job.polylines[0]->comp_side, c.side) << c.attributes << " " << c.points;
        EXPECT_EQ(job.polylines[0]->out, c.out) << c.attributes;
    }
}

TEST_F(CutJobXml, SpeedsPassesPhasesAndMarks) {
    struct {
        const char* attributes;
        const char* tool;
        // The file's speed is divided by 60, so 600 gives 10. The line's own value goes before the
        // tool's even when it is useless: -60 gives 1, not the tool's 10. Zero also gives 1, and
        // with no speed on either the line stays marked as not set.
        double speed;
        int passes;
        int phase;
        // The attribute's presence is enough, so an empty nofilter counts as true. Pass counts and
        // phases below 1 become 1.
        bool nofilter;
    } cases[] = {
        {"max-speed='600'", "id='1'", 10, 1, 1, false},
        {"max-speed='0'", "id='1'", 1, 1, 1, false},
        {"max-speed='-60'", "id='1' max-speed='600'", 1, 1, 1, false},
        {"", "id='1' max-speed='1200'", 20, 1, 1, false},
        {"", "id='1' max-speed='0'", 1, 1, 1, false},
        {"", "id='1'", Polyline::kSpeedNotSet, 1, 1, false},
        {"n_pass='3' cut_phase='2' nofilter=''", "id='1'", Polyline::kSpeedNotSet, 3, 2, true},
        {"n_pass='0' cut_phase='-4'", "id='1'", Polyline::kSpeedNotSet, 1, 1, false},
    };
    for (const auto& c : cases) {
        Job job;
        ASSERT_TRUE(readText(job, cutfile(toolWith(polylineElement(c.attributes), c.tool))));
        ASSERT_EQ(job.polylines.count, 1u);
        const Polyline& line = *job.polylines[0];
        EXPECT_EQ(line.speed, c.speed) << c.attributes << " / " << c.tool;
        EXPECT_EQ(line.n_pass, c.passes) << c.attributes;
        EXPECT_EQ(line.cut_phase, c.phase) << c.attributes;
        EXPECT_EQ(line.nofilter, c.nofilter) << c.attributes;
    }
}

TEST_F(CutJobXml, PartsAndLinesDirectlyUnderTheirTool) {
    ASSERT_TRUE(
        readText(job_, cutfile(toolWith("<part id='4'>" + polylineElement("") + polylineElement("") +
                                        "</part><part id='5'/><note/>"
                                        "<part id='6'>" +
                                        polylineElement("") + "</part>") +
                               toolWith("<!-- lines first --><x/>" + polylineElement("") + "<part id='8'>" +
                                        polylineElement("") + "</part>" + polylineElement("")))));
    ASSERT_EQ(job_.polylines.count, 5u) << "the second tool reads its own lines and none of its parts";
    // The empty part 5 adds no line and the unknown elements are passed over. Lines outside a part
    // get -1, and the line in part 8 is missing because its tool has lines of its own first.
    const int parts[] = {4, 4, 6, -1, -1};
    for (unsigned i = 0; i < 5; ++i) {
        EXPECT_EQ(job_.polylines[i]->part_id, parts[i]) << "line " << i;
    }
}

TEST_F(CutJobXml, LinesMoveToTheWorkOriginAndKeepTheirPointsInOrder) {
    prefs_->default_coordsys = 2;
    // The origin is added to each point and a missing coordinate counts as 0: (1, 2, -1) becomes
    // (101, 202, 2), and the last point, without x, becomes (100, 207, 8).
    prefs_->cnc_coordsys[2] = {100, 200, 3};
    const Polyline& line =
        readOneLine("", "<point x='1' y='2' z='-1'/><point x='4' y='6'/><point y='7' z='5'/>");
    EXPECT_EQ(line.work_offset, 2);
    const Points expected = {{101, 202, 2}, {104, 206, 3}, {100, 207, 8}};
    ASSERT_EQ(pointsOf(line).size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_TRUE(samePoint(line.points[i], expected[i])) << "point " << i;
    }
    // The smallest x comes from the last point, y and z from the first, so the box must be taken
    // over all the moved points.
    EXPECT_TRUE(samePoint(line.box_min, {100, 202, 2})) << "the box follows the line";
}

TEST_F(CutJobXml, AWarningIsKeptAndTheJobLoads) {
    ASSERT_TRUE(readText(job_, cutfile("<warning msg='Material low'/>" + toolWith(polylineElement("")))));
    EXPECT_EQ(job_.server_message, "Material low");
    EXPECT_EQ(job_.state, kJobReady);
    EXPECT_EQ(job_.polylines.count, 1u);
}

TEST_F(CutJobXml, AnErrorStopsTheReadingAndEmptiesTheState) {
    ASSERT_TRUE(readText(job_, cutfile("<warning msg='first'/>" + toolWith(polylineElement("")) +
                                       "<measure_point x='1' y='2'/><error msg='No job for you'/>" +
                                       toolWith(polylineElement("")) + "<measure_point x='3' y='4'/>")));
    // The error's message replaces the earlier warning.
    EXPECT_EQ(job_.server_message, "No job for you");
    // Lines read before the error are still in the job, so the state, not the line count, tells
    // whether it may be cut.
    EXPECT_EQ(job_.state, kJobEmpty);
    EXPECT_EQ(job_.polylines.count, 1u) << "what came before the error stays";
    EXPECT_EQ(job_.n_measure_points, 1);
}

TEST_F(CutJobXml, MeasurePointsUpTo128WithBothCoordinates) {
    // Two points with only one coordinate come first. Had either been kept, entry 0 would not be
    // (0, 0). Of the 130 complete ones the first 128 stay, so the last entry is (127, -127) and
    // the surplus is dropped.
    std::string points = "<measure_point x='1'/><measure_point y='1'/>";
    for (int i = 0; i < 130; ++i) {
        points += "<measure_point x='" + std::to_string(i) + "' y='" + std::to_string(-i) + "'/>";
    }
    ASSERT_TRUE(readText(job_, cutfile(points)));
    ASSERT_EQ(job_.n_measure_points, 128);
    EXPECT_TRUE(samePoint(job_.measure_points[0], {0, 0, 0}));
    EXPECT_TRUE(samePoint(job_.measure_points[127], {127, -127, 0}));
}

TEST_F(CutJobXml, MaterialContoursAreClosedSimplifiedCounterClockwiseAndStayPut) {
    // The contour is laid at the lower z limit whatever the file says: its first point carries z 9
    // and still ends at -40.
    prefs_->limit_min.z = -40;
    prefs_->default_coordsys = 1;
    prefs_->cnc_coordsys[1] = {500, 500, 0};
    // Clockwise, not closed, with a point halfway along an edge and one a hair off the corner.
    const std::string contour =
        "<material_contour><polyline><point x='0' y='0' z='9'/><point x='0' y='100'/><point x='100' y='100'/>"
        "<point x='100' y='50'/><point x='100' y='0.0001'/><point x='100' y='0'/></polyline>"
        "<polyline><point x='0' y='0'/><point x='1' y='1'/></polyline></material_contour>";
    ASSERT_TRUE(readText(job_, cutfile(contour + toolWith(polylineElement("")))));
    ASSERT_EQ(job_.contours.count, 1u) << "two points make no contour";
    const Polyline& outline = *job_.contours[0];
    EXPECT_EQ(outline.tool, -1);
    // A positive area means counter-clockwise, so the clockwise drawing has been turned round.
    EXPECT_GT(outline.signedArea(), 0);
    const Points points = pointsOf(outline);
    // Six points go in. The one at y 50 lies on a straight edge and the one at y 0.0001 almost on
    // the corner, so both go; four corners and the repeated first point make 5.
    ASSERT_EQ(points.size(), 5u);
    EXPECT_TRUE(samePoint(points.front(), points.back()));
    for (const point3d& p : points) {
        EXPECT_EQ(p.z, -40);
        EXPECT_TRUE((p.x == 0 || p.x == 100) && (p.y == 0 || p.y == 100)) << p.x << ", " << p.y;
    }
    // The origin (500, 500) applies to this line, whose first point is at 0, while the contour
    // above kept its corners at 0 and 100.
    EXPECT_EQ(job_.polylines[0]->points[0].x, 500) << "cut lines do move to the work origin";
}

}  // namespace
