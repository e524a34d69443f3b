/*
 * Short pieces of G-code are read as nested programs, and the tests check which actions come out,
 * in what order and with which values, and in places what the reader holds afterwards, such as its
 * current point. The fixture builds each program from text and picks actions by index and type.
 * Preferences and the current toolbox are state outside the program that affects the read, so a
 * test sets them before it reads its lines.
 */
#include "config/toolbox_current.h"
#include "program/flow_actions.h"
#include "program/machine_actions.h"
#include "program/motion_actions.h"
#include "tests/program/cnc_testing.h"
#include "tests/support/control/scoped_log.h"

#include <cmath>
#include <string>
#include "tests/support/control/unowned.h"

namespace {

class CncDialectCore : public CncProgramTest {
  protected:
    // The current toolbox outlives a test, so the one found at the start is put back for the tests
    // that follow.
    ~CncDialectCore() override { setCurrentToolbox(previousToolbox_); }

    // The lines of a nested record (no end-of-program actions), from the start point (0, 0, 0).
    std::unique_ptr<CncProgram> lines(const std::string& text) {
        PathPoint start;
        return program(text, nullptr, true, &start);
    }

    // Null stands both for an index past the end and for an action of another type, so one null
    // check covers both.
    template <class Action>
    static Action* at(const CncProgram& p, size_t i) {
        return i < p.actions.size() ? dynamic_cast<Action*>(p.actions[i].get()) : nullptr;
    }

    const std::shared_ptr<ToolBoxTable> previousToolbox_ = currentToolbox();
    testsupport::ScopedLog log;
};

TEST_F(CncDialectCore, FeedsAndRapids) {
    EXPECT_TRUE(lines("F500\n")->actions.empty());
    auto feed = lines("G1 F600\nG1 X10\n");
    auto* path = at<movePathAction>(*feed, 0);
    ASSERT_NE(path, nullptr);
    // Feeds are given per minute and stored per second: 600 / 60 = 10.
    EXPECT_EQ(path->pts[path->npts - 1].f, 10);
    // F on a rapid holds for that rapid only; the second, without F, gets 10000 and not 100 / 60.
    auto rapid = lines("G0 X10 F100\nG0 X20\n");
    ASSERT_EQ(rapid->actions.size(), 2u);
    EXPECT_NEAR(at<moveToAction>(*rapid, 0)->speed, 100.0 / 60, 1e-12);
    EXPECT_EQ(at<moveToAction>(*rapid, 1)->speed, 10000);
    auto inches = lines("G20 G1 X1 F10\nG0 X0\n");
    path = at<movePathAction>(*inches, 0);
    ASSERT_NE(path, nullptr);
    EXPECT_NEAR(path->pts[1].x, 25.4, 1e-12);
    EXPECT_NEAR(path->pts[1].f, 25.4 * 10 / 60, 1e-12);
}

TEST_F(CncDialectCore, ToolsAndOutputs) {
    auto noWarehouse = lines("T7 M6\n");
    EXPECT_EQ(at<selectToolAction>(*noWarehouse, 0)->tool, 0);
    prefs->use_toolbox = prefs->tool_changing = true;
    std::unique_ptr<ToolBoxTable> warehouse(static_cast<ToolBoxTable*>(ToolBoxTable::create()));
    setCurrentToolbox(testsupport::unowned(warehouse.get()));
    EXPECT_EQ(at<selectToolAction>(*lines("T7 M6\n"), 0)->tool, 7);

    // The assignment builds no action, so five lines give four. M7 takes its output number from
    // #1000, M1005 switches output 5 on and M2005 switches it off. With J the analog value is set
    // and the state stays false; without J it is -1.
    auto outputs = lines("#1000 = 12\nM7\nM1005\nM1005 J300\nM2005\n");
    const struct {
        int output;
        bool state;
        int analog;
    } expected[] = {{12, true, -1}, {5, true, -1}, {5, false, 300}, {5, false, -1}};
    ASSERT_EQ(outputs->actions.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        auto* o = at<outputAction>(*outputs, i);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->output, expected[i].output) << i;
        EXPECT_EQ(o->state, expected[i].state) << i;
        EXPECT_EQ(o->analog, expected[i].analog) << i;
        EXPECT_EQ(o->bus_id, -1) << i;
    }
}

TEST_F(CncDialectCore, DwellsAndWaits) {
    auto p = lines("G4 P1500\nG4 I1003 F2000\nG4 I2003\n");
    EXPECT_EQ(at<delayAction>(*p, 0)->delay, 1500);
    auto* on = at<waitEventAction>(*p, 1);
    auto* off = at<waitEventAction>(*p, 2);
    ASSERT_TRUE(on && off);
    EXPECT_EQ(on->input, 3);
    EXPECT_TRUE(on->state);
    EXPECT_EQ(on->timeout, 2000);
    EXPECT_EQ(off->input, 3);
    EXPECT_FALSE(off->state);
}

TEST_F(CncDialectCore, OffsetsAndHoming) {
    prefs->cnc_coordsys[2] = {0, 0, 0};
    // G55 is action 0. G10 changes the offset that is active, so it is selected again with the new
    // X as action 1.
    auto g10 = lines("G55\nG10 P2 X5\n");
    auto* reselect = at<offsetAction>(*g10, 1);
    ASSERT_NE(reselect, nullptr);
    EXPECT_EQ(reselect->CSidx, 2);
    EXPECT_EQ(reselect->point.x, 5);

    // Z has no word in the G92 block, yet it is shifted by its 5 and reads 0 afterwards.
    auto g92 = lines("G0 X10 Y20 Z5 F60\nG92 X0 Y0\n");
    EXPECT_EQ(g92->g92_shift.x, 10);
    EXPECT_EQ(g92->g92_shift.y, 20);
    EXPECT_EQ(g92->g92_shift.z, 5);
    EXPECT_EQ(g92->curr.z, 0);
    EXPECT_EQ(g92->curr.f, 1);
    EXPECT_EQ(at<offsetAction>(*g92, 1)->ABS, 1);

    prefs->home_pos = {1, 2, 3};
    auto home = lines("G28 X7 I1 K3\n");
    EXPECT_EQ(at<moveToAction>(*home, 0)->loc.x, 7);
    EXPECT_EQ(at<moveHomeAction>(*home, 1)->axis_nr, 3);
    EXPECT_EQ(home->curr.z, 3);
    EXPECT_EQ(home->curr.x, 7);
}

TEST_F(CncDialectCore, ArcsAndLabels) {
    // The arc ends where it starts, at (5, 0) with its centre at (0, 0), and must become a full
    // turn, not an empty move. It joins the path of the G1, whose 5 counts in the length.
    auto circle = lines("G1 X5\nG2 X5 Y0 I-5\nG0 X0\n");
    auto* path = at<movePathAction>(*circle, 0);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->pts[path->npts - 1].x, 5);
    EXPECT_EQ(path->pts[path->npts - 1].y, 0);
    EXPECT_NEAR(path->perim, 5 + 2 * M_PI * 5, 0.05) << "a full clockwise circle";
    EXPECT_LT(path->pts[2].y, 0);

    auto label = lines("N1 M98 P-5\n");
    EXPECT_TRUE(label->actions.empty()) << "label -5 never resolves";
}

}  // namespace
