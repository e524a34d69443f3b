// The program drawn on a recording canvas: positioning lines, path colours by tool and state, the
// thinning of long programs, the marks of subprograms, offsets and workplanes, and a golden trace.
#include "config/toolbox_current.h"
#include "program/machine_actions.h"
#include "program/motion_actions.h"
#include "tests/program/cnc_testing.h"
#include "tests/support/canvas_trace.h"

#include <cmath>
#include <string>
#include <vector>
#include "tests/support/control/unowned.h"

namespace {

using testsupport::CanvasCall;

// A line drawn, with the colour in force when it was.
struct Stroke {
    // Holds the recorded call's name, so a test can tell a path or positioning line (lineStrip)
    // from a subprogram's cross (linePairs).
    std::string kind;  // lineStrip or linePairs
    std::vector<double> colour;
    std::vector<point3d> points;
};

// Walks the calls in recorded order and remembers the last setColour, so each stroke gets the
// colour set before it. A stroke drawn before a colour was set gets an empty vector, which equals
// no expected colour.
std::vector<Stroke> strokesOf(const std::vector<CanvasCall>& calls) {
    std::vector<Stroke> strokes;
    std::vector<double> colour;
    for (const CanvasCall& call : calls) {
        if (call.name == "setColour") {
            // Keeps three components and drops the rest. The call must carry at least three
            // values, as the range is not checked here.
            colour.assign(call.values.begin(), call.values.begin() + 3);
        } else if (call.name == "lineStrip" || call.name == "linePairs") {
            strokes.push_back({call.name, colour, call.points});
        }
    }
    return strokes;
}

// Compares colours exactly, without a tolerance, so it finds only strokes whose components equal
// the literals bit for bit. The strokes keep their drawing order.
std::vector<Stroke> strokesIn(const std::vector<Stroke>& all, const std::vector<double>& colour) {
    std::vector<Stroke> found;
    for (const Stroke& s : all) {
        if (s.colour == colour) {
            found.push_back(s);
        }
    }
    return found;
}

// Colour of the positioning lines between paths.
const std::vector<double> kGrey{0.4, 0.4, 0.4};
// Colour of a path that is not done and is cut with tool 0. A done path or another tool gives a
// different colour, so filtering by this one leaves such paths out.
const std::vector<double> kPendingBlue{0, 0, 0.8};

// Returns void because ASSERT_EQ needs that. On unequal sizes it leaves only this helper, before
// the loop could index past the end of actual, and the calling test goes on.
void expectSamePoints(const std::vector<point3d>& actual, const std::vector<point3d>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-9) << "point " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-9) << "point " << i;
        EXPECT_NEAR(actual[i].z, expected[i].z, 1e-9) << "point " << i;
    }
}

// The program keeps ownership of the returned path. The result is null when the program has no
// path, so tests check it before use.
movePathAction* firstPath(const CncProgram& program) {
    for (const auto& action : program.actions) {
        if (auto* path = dynamic_cast<movePathAction*>(action.get())) {
            return path;
        }
    }
    return nullptr;
}

// The warehouse of one test as currentToolbox().
class ScopedWarehouse {
  public:
    // The toolbox in force is saved before the body installs this table, and the destructor puts
    // it back. A test that leaves early through an ASSERT therefore restores it too.
    ScopedWarehouse() : previous_(currentToolbox()) { setCurrentToolbox(testsupport::unowned(&table)); }
    ~ScopedWarehouse() { setCurrentToolbox(previous_); }
    // A copy would restore the earlier toolbox a second time, while the installed pointer still
    // referred to the first object's table.
    ScopedWarehouse(const ScopedWarehouse&) = delete;
    ScopedWarehouse& operator=(const ScopedWarehouse&) = delete;

    // The installed pointer refers to this member, so entries a test changes after construction
    // are seen when drawing. The destructor's body runs before members are destroyed, so the
    // toolbox is switched back while the table still exists.
    ToolBoxTable table;

  private:
    std::shared_ptr<ToolBoxTable> previous_;
};

class ProgramDraw : public CncProgramTest {
  protected:
    // Clears the recording first, so the strokes returned belong to this pass alone and a test can
    // draw repeatedly. With every at 1 each path is drawn, with 3 each third one.
    std::vector<Stroke> drawn(CncProgram& p, int every = 1) {
        canvas.calls.clear();
        p.draw(every);
        return strokesOf(canvas.calls);
    }

    testsupport::RecordingCanvas canvas;
};

TEST_F(ProgramDraw, FirstPathAwayFromHomeIsReachedByAGreyLineFromHomePlusOffset) {
    prefs->home_pos = {100, 50, 10};
    prefs->offset = {5, 5, 0};
    const PathPoint start{40, 30, 0};
    // The fourth argument gives the program a start point other than home, which is what makes a
    // positioning line necessary before the first path.
    auto p = program("G1 X60 Y30 F600\nM30\n", nullptr, false, &start);
    const std::vector<Stroke> strokes = drawn(*p);
    ASSERT_GE(strokes.size(), 2u);
    EXPECT_EQ(strokes[0].colour, kGrey);
    // Home 100,50,10 plus offset 5,5,0 gives 105,55,10, and start 40,30,0 gives 45,35,0. The path
    // then ends at 60 + 5 = 65.
    expectSamePoints(strokes[0].points, {{105, 55, 10}, {45, 35, 0}});
    EXPECT_EQ(strokes[1].colour, kPendingBlue);
    expectSamePoints(strokes[1].points, {{45, 35, 0}, {65, 35, 0}});
}

// Warehouse tool n is entry n - 6; entry n itself is given another holder so the two cannot agree.
TEST_F(ProgramDraw, PathColourFollowsToolStateAndWarehouse) {
    ScopedWarehouse warehouse;
    // T7 looks up entry 7 - 6 = 1 and so gets holder 3, the colour of T3. Reading entry 7 instead
    // would give holder 4 and the colour of T4.
    warehouse.table.entries[1].holder = 3;
    warehouse.table.entries[7].holder = 4;
    struct Case {
        const char* tool;
        bool done;
        bool toolboxWhenDrawn;
        std::vector<double> colour;
    };
    // A done path has half the components of a pending one, 0.8 becoming 0.4. T7 drawn with the
    // toolbox off has a colour of its own, 0.72,0.72,0.16, halved in the same way to
    // 0.36,0.36,0.08.
    const Case cases[] = {
        {"T0", false, false, {0, 0, 0.8}},        {"T1", false, false, {0.8, 0, 0}},
        {"T2", false, false, {0, 0.8, 0}},        {"T3", false, false, {0.8, 0.8, 0}},
        {"T4", false, false, {0, 0.8, 0.8}},      {"T5", false, false, {0.8, 0, 0.8}},
        {"T1", true, false, {0.4, 0, 0}},         {"T5", true, false, {0.4, 0, 0.4}},
        {"T7", false, true, {0.8, 0.8, 0}},       {"T7", true, true, {0.4, 0.4, 0}},
        {"T7", false, false, {0.72, 0.72, 0.16}}, {"T7", true, false, {0.36, 0.36, 0.08}},
    };
    prefs->tool_changing = true;
    for (const Case& c : cases) {
        // Set again in each round because the round before may have switched it off. The program
        // is read with the toolbox on, and only the drawing sees the case's own setting.
        prefs->use_toolbox = true;
        auto p = program(std::string(c.tool) + " M6\nG1 X10 Y10 F600\nG1 X20\n");
        ASSERT_NE(firstPath(*p), nullptr);
        // The program is never run here, so the mark that execution would leave is set by hand.
        firstPath(*p)->done = c.done;
        prefs->use_toolbox = c.toolboxWhenDrawn;
        const std::vector<Stroke> strokes = drawn(*p);
        ASSERT_FALSE(strokes.empty());
        ASSERT_EQ(strokes[0].colour.size(), 3u);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(strokes[0].colour[k], c.colour[k], 1e-12) << c.tool << " done " << c.done;
        }
    }
}

TEST_F(ProgramDraw, WarehouseToolsOutsideTheTableTakeToolZerosColour) {
    ScopedWarehouse warehouse;
    prefs->use_toolbox = true;
    auto p = program("G1 X10 Y10 F600\nG1 X20\n");
    // By the n - 6 rule these ask for entries 95 and 994. The action is inserted by hand ahead of
    // the path, so the number reaches the drawing without passing through the program text.
    for (int tool : {101, 1000}) {
        p->actions.insert(p->actions.begin(), std::make_unique<selectToolAction>(1, tool));
        EXPECT_EQ(drawn(*p)[0].colour, kPendingBlue) << tool;
        // Without this the next tool would be inserted ahead of the old one, and the old selection
        // would be the one in force at the path.
        p->actions.erase(p->actions.begin());
    }
}

// Ten paths, each reached by a rapid from the end of the one before.
TEST_F(ProgramDraw, EveryThirdPathIsDrawnWhileTheCurrentPointFollowsAll) {
    std::string text;
    for (int k = 1; k <= 10; ++k) {
        text += "G0 X" + std::to_string(10 * k) + " Y0\nG1 Y5 F600\n";
    }
    auto p = program(text);
    // Of ten paths the 3rd, 6th and 9th are drawn, at X30, X60 and X90. The current point must
    // still advance over the others, or the next positioning line would leave from the wrong
    // place.
    const std::vector<Stroke> strokes = drawn(*p, 3);
    const std::vector<Stroke> paths = strokesIn(strokes, kPendingBlue);
    ASSERT_EQ(paths.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const double x = 30.0 * (i + 1);
        expectSamePoints(paths[size_t(i)].points, {{x, 0, 0}, {x, 5, 0}});
    }
    // The rapid to path 3 leaves from where path 2, not drawn, ended.
    bool fromPathTwo = false;
    for (const Stroke& s : strokesIn(strokes, kGrey)) {
        // Path 2 ends at 20,5 and path 3 begins at X30. Exact comparison works because the
        // coordinates are small whole numbers.
        fromPathTwo = fromPathTwo || (s.points[0].x == 20 && s.points[0].y == 5 && s.points[1].x == 30);
    }
    EXPECT_TRUE(fromPathTwo);
}

TEST_F(ProgramDraw, SubprogramIsACrossOfLinePairsAtTheCurrentPoint) {
    prefs->offset = {1, 2, 3};
    auto p = program("G0 X20 Y10\nG205 P1\n");
    // The cross has the same colour as a pending path of T5. No tool is selected here, so the
    // filter finds the cross alone.
    const std::vector<Stroke> crosses = strokesIn(drawn(*p), {0.8, 0, 0.8});
    ASSERT_EQ(crosses.size(), 1u);
    EXPECT_EQ(crosses[0].kind, "linePairs");
    // The centre is 20 + 1, 10 + 2 and 0 + 3, and each arm reaches 5 from it: X16 to X26 at Y12,
    // then Y7 to Y17 at X21.
    expectSamePoints(crosses[0].points, {{16, 12, 3}, {26, 12, 3}, {21, 7, 3}, {21, 17, 3}});
}

// G92 says where the machine stands (ABS), a work offset replaces the offset; either way the path
// after it is drawn where the machine cuts it.
TEST_F(ProgramDraw, OffsetActionsMoveThePathsDrawnAfterThem) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<point3d> path;
    };
    // In the first case the machine stands at 0,0 and calls it 5,5, so X10 lies at 10 - 5 = 5 and
    // Y stays 0. In the second, G55 takes the offset stored by G10 P2, so X0 and X10 lie at 100
    // and 110.
    const Case cases[] = {
        {"position offset", "G92 X5 Y5\nG1 X10 F600\n", {{0, 0, 0}, {5, 0, 0}}},
        {"work offset", "G10 P2 X100\nG55\nG0 X0 Y0\nG1 X10 F600\n", {{100, 0, 0}, {110, 0, 0}}},
    };
    for (const Case& c : cases) {
        // The temporary program lives to the end of this statement, and the strokes are copies, so
        // they stay valid after it.
        const std::vector<Stroke> paths = strokesIn(drawn(*program(c.text)), kPendingBlue);
        ASSERT_EQ(paths.size(), 1u) << c.name;
        expectSamePoints(paths[0].points, c.path);
    }
}

TEST_F(ProgramDraw, WorkplaneMapsThePointsDrawnAfterIt) {
    auto p = program("G0 X0 Y0\nG68 X0 Y0 R90\nG1 X10 Y0 F600\nG1 X10 Y5\n");
    const std::vector<Stroke> paths = strokesIn(drawn(*p), kPendingBlue);
    ASSERT_EQ(paths.size(), 1u);
    // A turn of 90 degrees takes x,y to -y,x: 10,0 becomes 0,10 and 10,5 becomes -5,10.
    expectSamePoints(paths[0].points, {{0, 0, 0}, {0, 10, 0}, {-5, 10, 0}});
}

// Unset axes stay where the drawing stands: the current point, offset included.
TEST_F(ProgramDraw, UnsetAxesAreTakenFromTheCurrentPointWithTheOffset) {
    prefs->offset = {5, 5, 0};
    auto p = program("G0 X10 Y10\n");
    // Placed after the rapid, so the current point is already 15,15,0 when the probe is drawn. NAN
    // marks X and Y as unset.
    p->actions.insert(p->actions.begin() + 1,
                      std::make_unique<probeAction>(2, PathPoint{NAN, NAN, -4}, 0, -1));
    const std::vector<Stroke> strokes = drawn(*p);
    const std::vector<Stroke> probes = strokesIn(strokes, {0.2, 0.2, 0.6});
    ASSERT_EQ(probes.size(), 1u);
    // X and Y keep 15, since the current point already holds the offset; adding it again would
    // give 20. Only Z goes to the probe's own -4.
    expectSamePoints(probes[0].points, {{15, 15, 0}, {15, 15, -4}});
}

TEST_F(ProgramDraw, NothingIsDrawnThroughAMissingPoint) {
    prefs->home_pos = {7, 8, 9};
    prefs->offset = {1, 1, 0};
    for (const char* text :
         {"", "G1 Z-2 F100\nG1 X3\n", "G205 P1\nG1 X5 F100\nG1 Y5\n", "G28\nG1 X1 F10\n"}) {
        auto p = program(text);
        const std::vector<Stroke> strokes = drawn(*p);
        // Home 7,8,9 plus offset 1,1,0, where the drawing stands before the first stroke.
        point3d last{8, 9, 9};
        for (const Stroke& s : strokes) {
            for (const point3d& q : s.points) {
                EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z)) << text;
            }
        }
        // Every path and positioning line leaves from where the drawing stood.
        for (const Stroke& s : strokes) {
            // The cross comes as linePairs and its arms do not begin at the current point, so it
            // neither is checked nor moves last. Strokes in the probe's colour are left out as
            // well.
            if (s.kind == "lineStrip" && s.colour != std::vector<double>{0.2, 0.2, 0.6}) {
                EXPECT_NEAR(s.points[0].x, last.x, 1e-9) << text;
                EXPECT_NEAR(s.points[0].y, last.y, 1e-9) << text;
                last = s.points.back();
            }
        }
    }
}

TEST_F(ProgramDraw, DrawsNothingWhileTheMarkIsHeld) {
    auto p = program("G0 X5 Y5\nG1 X10 F600\n");
    // Stands for another user of the program holding the mark. The draw must give up before its
    // first canvas call, even a colour change, and must leave a mark it did not set.
    p->busy = true;
    EXPECT_TRUE(drawn(*p).empty());
    EXPECT_TRUE(canvas.calls.empty());
    EXPECT_TRUE(p->busy);
    p->busy = false;
    EXPECT_FALSE(drawn(*p).empty());
    // The second draw set the mark itself, so it has to release it when it ends.
    EXPECT_FALSE(p->busy);
}

TEST_F(ProgramDraw, GoldenTrace) {
    prefs->home_pos = {200, 100, 20};
    prefs->offset = {10, 10, 0};
    auto p = program(testsupport::readFile(std::string(PROGRAM_TEST_DATA) + "/draw_golden.cnc"));
    // A program still being read would give a trace that depends on how far the reading had come.
    ASSERT_FALSE(p->reading);
    p->draw(1);
    // Compares the raw calls as text, not strokes, so a change in their order or values shows. The
    // recording is not cleared first, so calls made while the program was loaded would count too.
    EXPECT_EQ(testsupport::canvasTrace(canvas.calls),
              testsupport::readFile(std::string(PROGRAM_TEST_DATA) + "/draw_golden.trace"));
}

}  // namespace
