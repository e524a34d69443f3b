/*
 * Checks how a program record turns its buffered points into actions. The tests fill the point
 * buffer and the record's pending state by hand, call flushPath, and look at the extents, the
 * action list and what stays in the buffer for the next path. Calibration, toolbox and preferences
 * are global inputs to that step, so they have to be set before the flush. Two tests leave
 * flushPath aside: one sends single moves through the calibration, the other grows the buffer with
 * an arc.
 */
#include "config/axis_calibration.h"
#include "config/toolbox_current.h"
#include "program/machine_actions.h"
#include "program/motion_actions.h"
#include "tests/program/blank_record.h"
#include "tests/program/cnc_testing.h"
#include "tests/program/path_point_testing.h"

#include <cmath>
#include <vector>
#include "tests/support/control/unowned.h"

namespace {

class CncFlushPath : public CncProgramTest {
  protected:
    CncFlushPath() : record(blank(program())) {}
    // Runs before the members are destroyed, so neither global is left pointing at the X table or
    // the warehouse this fixture owns.
    ~CncFlushPath() override {
        g_axis_calibration_x = previousX_;
        setCurrentToolbox(previousToolbox_);
    }

    // Overwrites from the first slot and does not enlarge the storage, so the points must fit the
    // buffer's present size. It writes to the current record; a test that replaces the record has
    // to fill the buffer again.
    void buffer(const std::vector<PathPoint>& points) {
        std::copy(points.begin(), points.end(), record->point_buffer.points.begin());
        record->point_buffer.count = int(points.size());
    }

    // An X table that doubles the position up to 10 whatever Y is.
    void doublingXTable() {
        const std::string path = dir.file("x.cal");
        // The second row places 10 at 20, and values between rows are interpolated, so 5 gives 10.
        // Beyond 10 the last row flattens the slope and the doubling ends.
        ASSERT_TRUE(testsupport::writeFile(path, "0 0 0\n20 10 10\n100 100 100\n"));
        xTable_ = std::make_unique<AxisCalibration>(path, 0, 100, 0, 1000, 1.0);
        g_axis_calibration_x = xTable_.get();
    }

    // Gives null for an index past the end as well as for an action of another type, so a test can
    // check position and type in one step.
    template <class Action>
    Action* action(size_t i) {
        return i < record->actions.size() ? dynamic_cast<Action*>(record->actions[i].get()) : nullptr;
    }

    std::unique_ptr<CncProgram> record;
    std::unique_ptr<ToolBoxTable> warehouse;

  private:
    AxisCalibration* previousX_ = g_axis_calibration_x;
    const std::shared_ptr<ToolBoxTable> previousToolbox_ = currentToolbox();
    std::unique_ptr<AxisCalibration> xTable_;
};

void expectPoint(const point3d& p, double x, double y, double z, const char* what) {
    EXPECT_NEAR(p.x, x, 1e-9) << what;
    EXPECT_NEAR(p.y, y, 1e-9) << what;
    EXPECT_NEAR(p.z, z, 1e-9) << what;
}

// The extents are machine positions: the work offset and the calibration first, then the
// workplane; the tool's extents add the holder's offset and the tool length.
TEST_F(CncFlushPath, ExtentsFollowCalibrationWorkplaneAndTool) {
    doublingXTable();
    // The workplane turns this offset too: 5, 6, 7 becomes -6, 5, 7 on the machine, which moves
    // path_min from -20, 10, -1 to tool_min at -26, 15, 6.
    prefs->tool_offset[1] = {5, 6, 7};
    record->work_offsets[1] = point(10, 0, 0);
    record->work_offset_index = 1;
    // A quarter turn about Z: program X runs along machine Y.
    record->workplane = WorkFrame({0, 0, 0}, {0, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1});
    record->tool = 1;
    buffer({point(-5, 0, -1), point(0, 20, 2)});
    EXPECT_EQ(record->flushPath(), 2);
    // X 5 and 10 with the offset, 10 and 20 calibrated.
    expectPoint(record->path_min, -20, 10, -1, "path_min");
    expectPoint(record->path_max, 0, 20, 2, "path_max");
    expectPoint(record->tool_min, -26, 15, 6, "tool_min");
    expectPoint(record->tool_max, -6, 25, 9, "tool_max");
}

TEST_F(CncFlushPath, ToolExtentsByHolder) {
    prefs->tool_offset[2] = {1, 2, 3};
    prefs->home_pos = {0, 30, 0};
    warehouse.reset(static_cast<ToolBoxTable*>(ToolBoxTable::create()));
    // Sends tool 8 to holder 2, whose offset is set above. X uses the holder's 1, giving 4 + 1 =
    // 5, but Z takes the table's 40 in place of the holder's 3: 5 + 40 = 45. Tool 2 itself gets 5
    // + 3 = 8.
    warehouse->entries[2].holder = 2;  // tool 8
    warehouse->entries[2].comp_h = 40;
    setCurrentToolbox(testsupport::unowned(warehouse.get()));
    const struct {
        int tool;
        bool use_toolbox;
        bool touched;
        double z;  // tool_max Z
    } cases[] = {{8, true, true, 45}, {8, false, false, 0}, {2, true, true, 8}, {0, true, false, 0}};
    for (const auto& c : cases) {
        prefs->use_toolbox = c.use_toolbox;
        // A fresh record for each case, because extents gathered by an earlier flush would hide a
        // tool that adds none.
        record = blank(program());
        record->tool = c.tool;
        PathPoint unsetY = point(4, NAN, 5);
        buffer({point(0, 0, 0), unsetY});
        record->flushPath();
        EXPECT_EQ(record->path_max.y, 30) << "an unset Y is home";
        EXPECT_EQ(record->tool_max.z > record->tool_min.z, c.touched) << c.tool;
        if (c.touched) {
            EXPECT_EQ(record->tool_max.z, c.z) << c.tool;
            EXPECT_EQ(record->tool_max.x, 5) << c.tool;
        }
    }
}

TEST_F(CncFlushPath, OnePathActionAndTheBufferRestarts) {
    // The three points lie on one line, so this tolerance lets the middle one go: the action keeps
    // 2 points while flushPath still returns the 3 that were buffered.
    prefs->filter_precision = 0.05;
    record->pending_ev[0] = 1;
    record->pending_ev[2] = -1;
    record->total_length = 5;
    PathPoint last = point(2, 0, 0);
    last.n = 7;
    buffer({point(0, 0, 0), point(1, 0, 0), last});
    EXPECT_EQ(record->flushPath(), 3);
    auto* path = action<movePathAction>(0);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->npts, 2);
    EXPECT_EQ(path->N, 7);
    EXPECT_EQ(path->EV[0], 1);
    EXPECT_EQ(path->EV[2], -1);
    // The 5 already counted plus the 2 just travelled.
    EXPECT_EQ(record->total_length, 7);
    EXPECT_EQ(record->pending_ev[0], 0);
    // The end point stays as the start of the next path, so consecutive paths join. One point
    // alone is no path, and the second flush adds no action.
    EXPECT_EQ(record->point_buffer.count, 1);
    EXPECT_EQ(record->point_buffer.points[0].x, 2);
    EXPECT_EQ(record->flushPath(), 1);
    EXPECT_EQ(record->actions.size(), 1u);
}

// The compensation has to stand before the path it applies to. It takes its block number from the
// path's last point, and both flags are cleared so that the next flush does not add it again.
TEST_F(CncFlushPath, OwedCompensationComesFirst) {
    record->comp_changed = true;
    record->length_comp_off = true;
    record->comp_side = -1;
    record->tool_length = 12;
    PathPoint end = point(1, 0, 0);
    end.n = 4;
    buffer({point(0, 0, 0), end});
    record->flushPath();
    auto* comp = action<toolCompAction>(0);
    ASSERT_NE(comp, nullptr);
    EXPECT_EQ(comp->side, -1);
    EXPECT_EQ(comp->lenght, 12);
    EXPECT_TRUE(comp->disable);
    EXPECT_EQ(comp->N, 4);
    EXPECT_NE(action<movePathAction>(1), nullptr);
    EXPECT_FALSE(record->comp_changed);
    EXPECT_FALSE(record->length_comp_off);
}

// Under compensation the path keeps its points, and the rapids that bring the tool to its start
// are marked, back to the first move elsewhere or any other action.
TEST_F(CncFlushPath, CompensationMarksTheApproach) {
    prefs->filter_precision = 0.05;
    const PathPoint start = point(10, 10, 0);
    const struct {
        const char* name;
        std::vector<int> before;  // 0 a rapid elsewhere, 1 a rapid to the start, 2 a message
        std::vector<bool> trunc;  // of each rapid, in order
    } cases[] = {
        {"one rapid", {1}, {true}},
        {"two rapids there", {1, 1}, {true, true}},
        {"a rapid elsewhere stops the walk", {1, 0, 1}, {false, false, true}},
        {"a message stops the walk", {1, 2}, {false}},
    };
    for (const auto& c : cases) {
        record = blank(program());
        record->comp_side = 1;
        for (int kind : c.before) {
            if (kind == 2) {
                record->addMessage(0, "m");
            } else {
                record->addMoveTo(kind == 1 ? start : point(0, 0, 0), 10000, false);
            }
        }
        buffer({start, point(11, 10, 0), point(12, 10, 0)});
        record->flushPath();
        std::vector<bool> trunc;
        // Messages leave no entry here, so the expected lists are shorter than the action lists.
        for (auto& a : record->actions) {
            if (auto* move = dynamic_cast<moveToAction*>(a.get())) {
                trunc.push_back(move->trunc);
            }
        }
        EXPECT_EQ(trunc, c.trunc) << c.name;
        auto* path = dynamic_cast<movePathAction*>(record->actions.back().get());
        ASSERT_NE(path, nullptr);
        // The points are collinear and the tolerance is set, so without compensation the middle
        // one would be dropped.
        EXPECT_EQ(path->npts, 3) << "no reduction under compensation";
    }
}

TEST_F(CncFlushPath, MovesGoThroughTheCalibration) {
    doublingXTable();
    record->addMoveTo(point(5, 0, 0), 100, false);
    record->addProbe(point(NAN, 0, 0), 1, 2);
    // X 5 is doubled by the table; the speed passes through unchanged.
    EXPECT_EQ(action<moveToAction>(0)->loc.x, 10);
    EXPECT_EQ(action<moveToAction>(0)->speed, 100);
    EXPECT_TRUE(std::isnan(action<probeAction>(1)->loc.x)) << "an unset axis stays unset";
}

TEST_F(CncFlushPath, BufferDoublesPastFourFifths) {
    const int start = CncProgram::kPointBufferStart;
    // Exactly four fifths does not count as nearly full, one point more does. The arc below
    // therefore starts from a buffer that has to grow first.
    record->point_buffer.count = start * 4 / 5;
    EXPECT_FALSE(record->pointBufferNearlyFull());
    record->point_buffer.count = start * 4 / 5 + 1;
    EXPECT_TRUE(record->pointBufferNearlyFull());
    record->motion_mode = 3;
    // The last buffered point is where the arc begins: half a turn about the origin from X 10 to X
    // -10, which adds 79 points.
    record->point_buffer.points[size_t(record->point_buffer.count) - 1] = point(10, 0, 0);
    record->appendArc({0, 0, 0}, M_PI, point(-10, 0, 0));
    EXPECT_EQ(record->point_buffer.capacity(), 2 * start);
    EXPECT_EQ(record->point_buffer.count, start * 4 / 5 + 1 + 79);
    EXPECT_EQ(record->point_buffer.points.back().f, 10000);  // new points are zero points

    // A full buffer takes no more points.
    record->point_buffer.count = record->point_buffer.capacity();
    EXPECT_FALSE(record->appendPoint(point(1, 1, 1)));
}

}  // namespace
