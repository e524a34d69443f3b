// A buffered path on the recording controller: how it is handed over, compensated for the tool's
// radius and wear, mapped, and where a stopped run resumes it.
#include "tests/program/move_path_testing.h"

#include <cmath>
#include <functional>

namespace {

// The tests here build short paths, execute them on a controller that records its calls as text,
// and compare that trace together with what the run leaves in the context, the tool table and the
// controller. Some skip the run and check one step by itself, such as the wear shift, the plunge
// separation or the search for a restart segment. Controller, context and preferences live in the
// fixture, so the rows of one table share them. A row therefore resets what an earlier row may
// have changed before it runs its own path.
class CncPathMove : public MovePathFixture {
  protected:
    // A straight path along X, one point every 10 mm up to 300, point i in block i + 1.
    static std::vector<PathPoint> straight300() {
        std::vector<PathPoint> points;
        for (int i = 0; i <= 30; ++i) {
            // Block numbers run one ahead of the indexes, so X140 is point 14 in block 15. The
            // restart tests rely on this.
            points.push_back(pathPoint(10 * i, 0, 0, 10000, i + 1));
        }
        return points;
    }

    // Clears the stop and the trace but neither the length already travelled nor the context.
    // Callers therefore arm the next stop relative to travelled(), and a recorded block_nr
    // survives into the next run.
    void restartController() {
        controller.stopRequested = false;
        controller.stopAfterLength = -1;
        controller.clearTrace();
    }
};

void expectPoints(const PointList& list, const std::vector<point3d>& expected, const std::string& name) {
    // A failed ASSERT leaves this helper and not the calling test. It keeps the loop from indexing
    // past a shorter list, while the caller goes on to its next case.
    ASSERT_EQ(list.count, int(expected.size())) << name;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(list.points[i].x, expected[i].x, 1e-9) << name << " point " << i;
        EXPECT_NEAR(list.points[i].y, expected[i].y, 1e-9) << name << " point " << i;
        EXPECT_NEAR(list.points[i].z, expected[i].z, 1e-9) << name << " point " << i;
    }
}

PointList listOf(const std::vector<point3d>& points) {
    // The list gets its full size first, because std::copy writes into existing slots and adds
    // none.
    PointList list(int(points.size()));
    std::copy(points.begin(), points.end(), list.points.begin());
    return list;
}

TEST_F(CncPathMove, TheThinningToleranceGrowsWithTheRadiusWithinTheFilterPrecision) {
    struct Case {
        double radius, precision, tolerance;
    };
    // The sign of the radius does not matter: 2 and -2 both give 0.05. The filter precision acts
    // as a floor, so raising it to 0.1 lifts the result for radius 2 to 0.1, and radius 0.1 stays
    // at 0.01.
    for (const Case& c : {Case{2, 0.01, 0.05}, Case{2, 0.1, 0.1}, Case{-2, 0.01, 0.05}, Case{0.5, 0.01, 0.02},
                          Case{0.1, 0.01, 0.01}}) {
        prefs->filter_precision = c.precision;
        EXPECT_NEAR(movePathAction::offsetTolerance(c.radius), c.tolerance, 1e-12)
            << c.radius << " " << c.precision;
    }
}

// The compensated path lies on the radius's side; without a radius the controller gets the points
// as programmed: nothing thinned, offset or worn.
TEST_F(CncPathMove, TheRadiusOffsetsThePathAndNoRadiusLeavesItAsProgrammed) {
    ToolBoxEntry& tool = useWarehouseTool(2, 0.01);
    struct Case {
        double radius;
        double turn;  // the side the path turns to at X100: -1 right, 1 left
        Trace trace;
    };
    // Heading along +X, a positive radius lies to the right, at Y-2, and the inside corner moves
    // from X100 to X98. The point at X50 lies on a straight line and is thinned away in the
    // compensated rows, yet it stays in the row without a radius.
    for (const Case& c : {Case{0, -1, {"movePath 10000 10000 0 0,0,0 50,0,0 100,0,0 100,-50,0"}},
                          Case{2, -1, {"movePath 10000 10000 0 0,-2,0 98,-2,0 98,-50,0"}},
                          Case{-2, 1, {"movePath 10000 10000 0 0,2,0 98,2,0 98,50,0"}}}) {
        controller.clearTrace();
        context.tool_radius = c.radius;
        // Erosion is on just in the row without a radius, to show that it then shifts nothing and
        // wears nothing. In the other rows it would disturb the exact 2 mm offsets and the stored
        // radius checked below.
        tool.erosion = c.radius == 0 ? 0.01 : 0;
        auto move = path({pathPoint(0, 0), pathPoint(50, 0), pathPoint(100, 0), pathPoint(100, 50 * c.turn)});
        EXPECT_FALSE(run(*move));
        EXPECT_EQ(controller.trace(), c.trace) << c.radius;
        EXPECT_EQ(context.tool_radius, c.radius);
        EXPECT_EQ(tool.comp_r, 2);
    }
}

// Erosion 0.01 mm per metre over 500 mm wears 0.005 mm off the radius; the warehouse learns it only
// from a path cut whole.
TEST_F(CncPathMove, AWornToolGivesTheWarehouseItsSmallerRadius) {
    struct Case {
        double radius;
        double stopAfter;
        double radiusAfter, storedAfter;
    };
    // 3 - 0.005 gives 2.995. The context keeps the sign of its side, -2.995, while the table
    // stores the size. After a stop at 100 mm the context is still worn to 2.995 but the table
    // keeps 3. A radius of 0.002 is less than the wear and ends at 0, not below.
    for (const Case& c : {Case{3, -1, 2.995, 2.995}, Case{-3, -1, -2.995, 2.995}, Case{3, 100, 2.995, 3},
                          Case{0.002, -1, 0, 0}}) {
        restartController();
        // The travelled length adds up over the rows, so the stop is set that far beyond the
        // present reading; -1 arms none.
        controller.stopAfterLength = c.stopAfter < 0 ? -1 : controller.travelled() + c.stopAfter;
        // Each row gets a new table, so wear stored by the row before does not carry over. The
        // reference points into that table and is good until the next call replaces it.
        ToolBoxEntry& tool = useWarehouseTool(std::fabs(c.radius), 0.01);
        controller.tools[1].radius = std::fabs(c.radius);
        context.tool_radius = c.radius;
        auto move = path({pathPoint(0, 0), pathPoint(500, 0)});
        EXPECT_EQ(run(*move), c.stopAfter >= 0);
        EXPECT_NEAR(context.tool_radius, c.radiusAfter, 1e-12) << c.radius;
        EXPECT_NEAR(tool.comp_r, c.storedAfter, 1e-12) << c.radius;
        EXPECT_NEAR(controller.tools[1].radius, c.storedAfter, 1e-12) << "applied to the holder";
    }
}

// A table published while the path cuts (the warehouse's Open) does not free the one the path
// started with: the worn radius goes into that one and onto the holder, the new table stays as given.
TEST_F(CncPathMove, ATablePublishedDuringThePathLivesUntilThePathEnds) {
    struct PublishingController : testsupport::RecordingController {
        void movePath(const PointList& path, double speed, double maxSpeed, bool noFilter) override {
            // The swap comes before the move is recorded, so when movePath returns to the action
            // the current table is already a different one.
            setCurrentToolbox(std::make_shared<ToolBoxTable>());
            RecordingController::movePath(path, speed, maxSpeed, noFilter);
        }
    } publishing;
    prefs->use_toolbox = true;
    // Its own allocation, apart from the count the watch keeps, so that the sanitizer sees it freed.
    std::shared_ptr<ToolBoxTable> started(new ToolBoxTable);
    started->entries[0].holder = 1;
    started->entries[0].comp_r = 3;
    started->entries[0].erosion = 0.01;
    started->tool_in_use = 0;
    const std::weak_ptr<ToolBoxTable> startedWatch = started;
    // Moving the pointer away leaves the test with no ownership, just the weak watch. Once the new
    // table is published, whatever still keeps the old one alive must be the running path.
    setCurrentToolbox(std::move(started));
    publishing.tools[1].radius = 3;
    context.tool_radius = 3;
    auto move = path({pathPoint(0, 0), pathPoint(500, 0)});
    // Called directly, because run() would use the fixture's own controller and nothing would be
    // published.
    EXPECT_FALSE(move->execute(&publishing, &context));
    EXPECT_NEAR(publishing.tools[1].radius, 2.995, 1e-12);
    // The new table's entry was never given a radius, so 0 shows that the wear was not written to
    // it.
    EXPECT_EQ(currentToolbox()->entries[0].comp_r, 0);
    EXPECT_TRUE(startedWatch.expired()) << "let go once the path ended";
}

// Each point moves against the radius's side by the erosion times the length cut up to it; a corner
// goes to where the two shifted segments meet.
TEST_F(CncPathMove, WearMovesThePointsByTheLengthCut) {
    struct Case {
        const char* name;
        double radius;
        std::vector<point3d> in, out;
    };
    // At 0.01 mm per metre, 100 mm of cut shifts a point by 0.001 and 200 mm by 0.002. Radius 3
    // lies to the right, so the shift goes left: +Y on the first leg, -X on the second. Length is
    // counted in XY alone: the 5 mm plunge adds nothing, and the corner's rise in Z would
    // otherwise show beyond the 1e-9 tolerance. A path of two points is left as it is.
    const Case cases[] = {
        {"corner",
         3,
         {{0, 0, 0}, {100, 0, 1}, {100, 100, 2}},
         {{0, 0, 0}, {99.999, 0.001, 1}, {99.998, 100, 2}}},
        {"straight", 3, {{0, 0, 0}, {100, 0, 0}, {200, 0, 0}}, {{0, 0, 0}, {100, 0.001, 0}, {200, 0.002, 0}}},
        {"other side",
         -3,
         {{0, 0, 0}, {100, 0, 0}, {200, 0, 0}},
         {{0, 0, 0}, {100, -0.001, 0}, {200, -0.002, 0}}},
        {"plunge", 3, {{0, 0, 0}, {0, 0, -5}, {100, 0, -5}}, {{0, 0, 0}, {0, 0, -5}, {100, 0.001, -5}}},
        {"two points", 3, {{0, 0, 0}, {100, 0, 0}}, {{0, 0, 0}, {100, 0, 0}}},
    };
    for (const Case& c : cases) {
        PointList list = listOf(c.in);
        movePathAction::applyWearCompensation(c.radius, 0.01, list);
        expectPoints(list, c.out, c.name);
    }
}

TEST_F(CncPathMove, PlungesAreSetApartForTheOffsetter) {
    struct Case {
        const char* name;
        std::vector<point3d> in, out;
    };
    // The closing point is moved 0.001 along the diagonal towards its neighbour at 10,10, which is
    // this much on each axis.
    const double step = 0.001 / std::sqrt(2.0);
    // Two points with the same XY but different Z are parted by moving one of them 0.001 towards
    // its neighbour on the level side: the lower one forward to 0.001, or the upper one back to
    // 9.999. In the closing row the last point shares its XY with the first. A neighbour 0.0005
    // away leaves no room for the step, and equal points at the same Z are no plunge, so both
    // stay.
    const Case cases[] = {
        {"forward", {{0, 0, 0}, {0, 0, -5}, {10, 0, -5}}, {{0, 0, 0}, {0.001, 0, -5}, {10, 0, -5}}},
        {"backward", {{0, 0, 0}, {10, 0, 0}, {10, 0, -5}}, {{0, 0, 0}, {9.999, 0, 0}, {10, 0, -5}}},
        {"closing",
         {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, -1}},
         {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {step, step, -1}}},
        {"neighbour too near",
         {{0, 0, 0}, {0, 0, -5}, {0.0005, 0, -5}},
         {{0, 0, 0}, {0, 0, -5}, {0.0005, 0, -5}}},
        {"level", {{0, 0, 0}, {0, 0, 0}, {10, 0, 0}}, {{0, 0, 0}, {0, 0, 0}, {10, 0, 0}}},
    };
    for (const Case& c : cases) {
        PointList list = listOf(c.in);
        list.separatePlungePoints();
        expectPoints(list, c.out, c.name);
    }
}

// The restart goes 50 mm back from the stop (none in hold mode), to the block of the point reached
// there; short of 50 mm it is the path's first block.
TEST_F(CncPathMove, AStopRecordsTheBlockAboutFiftyMillimetresBack) {
    prefs->cnc_restart_to_last_line = true;
    context.offset.x = 5;
    struct Case {
        double stopAfter;
        bool hold;
        int block;
        double x;  // of curr_pos
    };
    // A stop at 200 goes back to 150 and records the point before that mark, X140 in block 15. In
    // hold mode it counts from 200 itself and records X190 in block 20. The positions include the
    // work offset of 5, hence 145 and 195.
    for (const Case& c : {Case{40, false, 1, 5}, Case{200, false, 15, 145}, Case{200, true, 20, 195}}) {
        restartController();
        // A block number left by the row before would make this run resume there instead of
        // starting at the first point.
        context.block_nr = 0;
        context.hold_mode = c.hold;
        controller.setMachinePosition(point(5, 0, 0));
        controller.stopAfterLength = controller.travelled() + c.stopAfter;
        auto move = path(straight300());
        EXPECT_TRUE(run(*move)) << c.stopAfter;
        EXPECT_FALSE(move->done);
        EXPECT_EQ(context.block_nr, c.block) << c.stopAfter << " hold " << c.hold;
        EXPECT_EQ(context.curr_pos.x, c.x) << c.stopAfter << " hold " << c.hold;
    }
}

TEST_F(CncPathMove, ASecondRunResumesAtTheRecordedBlock) {
    prefs->cnc_restart_to_last_line = true;
    controller.stopAfterLength = 200;
    auto move = path(straight300());
    ASSERT_TRUE(run(*move));
    ASSERT_EQ(context.block_nr, 15);

    // The context is left alone on purpose: its block_nr of 15 is what makes the second run begin
    // at X140.
    restartController();
    EXPECT_FALSE(run(*move));
    std::string resumed = "movePath 10000 10000 0";
    for (int x = 140; x <= 300; x += 10) {
        resumed += " " + std::to_string(x) + ",0,0";
    }
    EXPECT_EQ(controller.trace(), Trace{resumed});
    EXPECT_TRUE(move->done);
}

// Block 6 holds points 1 to 3; a slow path stopped in hold mode re-enters on the nearest of their
// segments, where the machine stands.
TEST_F(CncPathMove, AHoldModeRestartReentersWhereTheMachineStands) {
    prefs->cnc_restart_to_last_line = true;
    struct Case {
        const char* name;
        point3d machine;
        double feed;
        std::string points;
    };
    // From 100,20 the leg from 100,0 to 100,50 is at distance 0 and the leg along X at 20, so the
    // path enters at the machine's place and goes on to 100,50. At 100,0 both legs are equally
    // near and the first wins, which sends that point twice. With the machine 200 mm away, or at
    // feed 83, the block is sent from its first point.
    const Case cases[] = {
        {"on block 6", {100, 20, 0}, 50, "100,20,0 100,50,0 100,100,0"},
        {"tie: the first segment", {100, 0, 0}, 50, "100,0,0 100,0,0 100,50,0 100,100,0"},
        {"out of reach: the whole block", {300, 20, 0}, 50, "50,0,0 100,0,0 100,50,0 100,100,0"},
        {"fast path", {100, 20, 0}, 83, "50,0,0 100,0,0 100,50,0 100,100,0"},
    };
    for (const Case& c : cases) {
        restartController();
        context.block_nr = 6;
        context.hold_mode = true;
        controller.setMachinePosition(point(c.machine.x, c.machine.y, c.machine.z));
        auto move = path({pathPoint(0, 0, 0, c.feed, 5), pathPoint(50, 0, 0, c.feed, 6),
                          pathPoint(100, 0, 0, c.feed, 6), pathPoint(100, 50, 0, c.feed, 6),
                          pathPoint(100, 100, 0, c.feed, 7)});
        EXPECT_FALSE(run(*move)) << c.name;
        EXPECT_EQ(controller.trace(),
                  Trace{"movePath " + std::to_string(int(c.feed)) + " 10000 0 " + c.points})
            << c.name;
    }
}

TEST_F(CncPathMove, TheRestartSegmentIsTheNearestOfTheBlock) {
    const std::vector<PathPoint> points = {pathPoint(0, 0, 0, 0, 5), pathPoint(50, 0, 0, 0, 6),
                                           pathPoint(100, 0, 0, 0, 6), pathPoint(100, 50, 0, 0, 7)};
    struct Case {
        int block;
        point3d at;
        int start, segment;
    };
    // The result is the index of the point where the nearest segment begins: 100,20 lies on the
    // segment from point 2 to point 3, though point 3 is already in block 7. When the start point
    // is not in the wanted block, as with start 0 or block 9, the start comes back unchanged.
    for (const Case& c : {Case{6, {100, 20, 0}, 1, 2}, Case{6, {100, 0, 0}, 1, 1}, Case{6, {60, 5, 0}, 1, 1},
                          Case{6, {100, 20, 0}, 0, 0}, Case{9, {100, 20, 0}, 1, 1}}) {
        EXPECT_EQ(findTcpRestartPoint(c.block, c.at, c.start, int(points.size()), points.data()), c.segment)
            << c.block << " from " << c.start << " at " << c.at.x << "," << c.at.y;
    }
}

TEST_F(CncPathMove, TheIntensityIsTheSecondPointsS) {
    prefs->intensity_range = 100;
    prefs->sp2_intensity_range = 200;
    struct Case {
        const char* name;
        std::vector<double> s;
        double before;
        int channel;
        Trace calls;
    };
    // S is divided by the range of the active spindle: 50 / 100 gives 0.5, and 50 / 200 gives 0.25
    // on the second. An S equal to the one in force sends no call. A single point uses its own S.
    const Case cases[] = {
        {"changed", {10, 50, 70}, 0, 0, {"setToolIntensity 0.5"}},
        {"unchanged", {10, 50, 70}, 50, 0, {}},
        {"second spindle", {10, 50, 70}, 0, 1, {"setToolIntensity 0.25"}},
        {"one point", {30}, 0, 0, {"setToolIntensity 0.3"}},
    };
    for (const Case& c : cases) {
        controller.clearTrace();
        controller.intensityChannel = c.channel;
        context.intensity = c.before;
        std::vector<PathPoint> points;
        for (double s : c.s) {
            points.push_back(pathPoint(10 * points.size(), 0));
            points.back().s = s;
        }
        auto move = path(points);
        run(*move);
        // The last entry is the path's own move; what comes before it are the intensity calls.
        Trace calls(controller.trace().begin(), controller.trace().end() - 1);
        EXPECT_EQ(calls, c.calls) << c.name;
        // The context holds the programmed S, such as 50, and not the fraction sent to the
        // controller.
        EXPECT_EQ(context.intensity, c.s[c.s.size() > 1 ? 1 : 0]) << c.name;
    }
}

// The spline interpolator takes the 3-D points with the second point's feed; the six-axis path starts
// where the controller stands, less its adjustments, and switches a per-path tool around itself.
TEST_F(CncPathMove, ThePathIsHandedToTheControllersInterpolator) {
    using Controller = testsupport::RecordingController;
    struct Case {
        const char* name;
        std::function<void(Controller&, ActionContext&)> setUp;
        std::vector<PathPoint> points;
        Trace trace;
    };
    // The two feeds differ so that the trace shows which one was taken: 20, from the second point.
    const std::vector<PathPoint> twoPoints = {pathPoint(0, 0, 0, 5), pathPoint(10, 0, 0, 20)};
    auto sixAxes = [](Controller& c, ActionContext&) { c.splineInterpolator = false; };
    const Case cases[] = {
        {"spline", [](Controller&, ActionContext&) {}, twoPoints, {"movePath 20 10000 0 0,0,0 10,0,0"}},
        {"spline, one point",
         [](Controller&, ActionContext&) {},
         {pathPoint(3, 4, 0, 7)},
         {"movePath 7 10000 0 3,4,0"}},
        {"spline after a jump",
         [](Controller& c, ActionContext& context) {
             // With jump_block set to 0 the path starts at the machine's position, 1,2,3, in place
             // of its own first point.
             context.jump_block = 0;
             c.setMachinePosition(point(1, 2, 3));
         },
         twoPoints,
         {"movePath 20 10000 0 1,2,3 10,0,0"}},
        {"six axes",
         [](Controller& c, ActionContext&) {
             c.splineInterpolator = false;
             c.setMachinePosition(point(10, 10, 0));
             // The start is the machine position less this correction, axis by axis: 10-1, 10-2,
             // 0-3 and 0-0.5 give 9,8,-3,-0.5.
             c.correctionApplied = point(1, 2, 3, 0.5, 0, 0);
         },
         twoPoints,
         {"movePath6D 1 9,8,-3,-0.5,0,0 0,0,0,0,0,0 10,0,0,0,0,0"}},
        {"six axes, far from the path",
         [](Controller& c, ActionContext&) {
             c.splineInterpolator = false;
             // From 500 mm away the controller first moves to the path's first point, and the
             // six-axis path then starts there. The row above, about 14 mm away, needs no such
             // approach.
             c.setMachinePosition(point(500, 0, 0));
         },
         twoPoints,
         {"moveToPoint 0 0 0 0 0 0 10000", "movePath6D 1 0,0,0,0,0,0 0,0,0,0,0,0 10,0,0,0,0,0"}},
        {"six axes, tool per path",
         [](Controller& c, ActionContext&) {
             c.splineInterpolator = false;
             c.toolPerPathMode = true;
             c.currentTool = 2;
         },
         twoPoints,
         {"enableTool 0", "movePath6D 1 0,0,0,0,0,0 0,0,0,0,0,0 10,0,0,0,0,0", "disableTool 0"}},
        {"six axes, one point", sixAxes, {pathPoint(3, 4, 0)}, {"movePath6D 1 0,0,0,0,0,0 3,4,0,0,0,0"}},
    };
    for (const Case& c : cases) {
        // The set-ups switch modes that nothing switches back, so each row has its own controller
        // and context.
        Controller own;
        ActionContext ownContext;
        // Matches the default S of the points, so that no intensity call enters the trace.
        ownContext.intensity = 5000;
        c.setUp(own, ownContext);
        auto move = path(c.points);
        EXPECT_FALSE(move->execute(&own, &ownContext)) << c.name;
        EXPECT_EQ(own.trace(), c.trace) << c.name;
        const PathPoint end = c.points.back();
        EXPECT_EQ((std::vector<double>{ownContext.curr_pos.x, ownContext.curr_pos.y}),
                  (std::vector<double>{end.x, end.y}))
            << c.name << ": the controller's position";
        EXPECT_TRUE(move->done);
    }
}

// The work offset and tool length go in first, then the workplane, then the workpiece frame (not in a
// nested program).
TEST_F(CncPathMove, PointsAreMappedThroughTheWorkplaneAndTheWorkpiece) {
    WorkFrame workpiece({0, 0, 0}, {1000, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1});
    struct Case {
        bool nested;
        Trace trace;
    };
    // X0 becomes 0 + 10 + 100 = 110 and Z becomes 2. The workpiece frame then turns X into Y from
    // an origin at X1000, which gives 1000,110,2. The nested row stops before that step, at
    // 110,0,2.
    for (const Case& c : {Case{false, {"movePath 10000 10000 0 1000,110,2 1000,120,2"}},
                          Case{true, {"movePath 10000 10000 0 110,0,2 120,0,2"}}}) {
        controller.clearTrace();
        setWorkpieceFrame(std::make_shared<WorkFrame>(workpiece));
        context.nested = c.nested;
        context.offset.x = 10;
        context.tool_length = 2;
        context.workplane.OffX = 100;
        auto move = path({pathPoint(0, 0), pathPoint(10, 0)});
        run(*move);
        EXPECT_EQ(controller.trace(), c.trace) << "nested " << c.nested;
    }
}

// An unset first point is taken from the machine; the points after it follow from it.
TEST_F(CncPathMove, AnUnsetFirstPointIsTheMachinePosition) {
    controller.setMachinePosition(point(7, 8, 9));
    // X and Z of the first point come from the machine, 7 and 9, while its given Y0 stays. The
    // second point's unset Y repeats the 0 before it.
    auto move = path({pathPoint(NAN, 0, NAN), pathPoint(20, NAN, 0)});
    EXPECT_FALSE(run(*move));
    EXPECT_EQ(controller.trace(), Trace{"movePath 10000 10000 0 7,0,9 20,0,0"});
    EXPECT_TRUE(std::isnan(move->pts[0].x)) << "the action's own points stay as read";
}

TEST_F(CncPathMove, PointsThatAreNoNumbersDoNotCrash) {
    useWarehouseTool(2, 0.01);
    // The rows cover both interpolators, with and without a radius, so the NaN points also pass
    // through the offset and the wear. Just completion is checked, since no coordinates are
    // promised for such input.
    for (bool spline : {true, false}) {
        for (double radius : {0.0, 2.0}) {
            testsupport::RecordingController own;
            ActionContext ownContext;
            own.splineInterpolator = spline;
            ownContext.tool_radius = radius;
            auto move =
                path({pathPoint(0, 0), pathPoint(NAN, NAN, NAN), pathPoint(10, NAN, 0), pathPoint(20, 5)});
            move->execute(&own, &ownContext);
            EXPECT_TRUE(move->done) << spline << " " << radius;
        }
    }
}

TEST_F(CncPathMove, AnEmptyPathOnlyTakesThePosition) {
    controller.setMachinePosition(point(1, 2, 3));
    // Differs from the action's 4, so the check below shows that even an empty path hands over its
    // dsn.
    context.dsn = -1;
    movePathAction empty(1, nullptr, 0);
    empty.dsn = 4;
    EXPECT_FALSE(run(empty));
    EXPECT_TRUE(controller.trace().empty());
    EXPECT_EQ(context.curr_pos.y, 2);
    EXPECT_EQ(context.dsn, 4);
}

}  // namespace
