/*
 * Checks the methods that append actions to a program record. A call is judged by the action it
 * adds and by what it leaves behind in the record: the current position, the first buffered point,
 * variables, branches and total length. Where a call shifts the coordinates or makes the position
 * unknown, several tests look at both the current position and the buffered point, since the two
 * have to agree. The fixture starts from a blank record, so the last action is the one just built,
 * and it puts the process-wide toolbox back at the end.
 */
#include "config/toolbox_current.h"
#include "program/flow_actions.h"
#include "program/machine_actions.h"
#include "program/motion_actions.h"
#include "tests/program/blank_record.h"
#include "tests/program/cnc_testing.h"
#include "tests/program/path_point_testing.h"

#include <cmath>
#include <string>
#include "tests/support/control/unowned.h"

namespace {

class CncBuilders : public CncProgramTest {
  protected:
    // The 30 comes back as N in the actions built, and relative jump labels are counted from it.
    CncBuilders() : record(blank(program())) { record->curr.n = 30; }
    // The body runs before the members are destroyed, so the current toolbox no longer points at
    // warehouse_ when that is freed.
    ~CncBuilders() override { setCurrentToolbox(previousToolbox_); }

    // A warehouse in use whose tool 8 (entry 2) has the given lengths, spindle speed and name.
    void useWarehouse(const char* name = "") {
        prefs->use_toolbox = true;
        warehouse_.reset(static_cast<ToolBoxTable*>(ToolBoxTable::create()));
        ToolBoxEntry& tool8 = warehouse_->entries[2];
        tool8.comp_h = 42.5;
        tool8.comp_r = 3;
        tool8.spindle_speed = 12000;
        snprintf(tool8.descr, sizeof tool8.descr, "%s", name);
        // This is the index of the entry and not the tool number 8.
        warehouse_->tool_in_use = 2;
        // warehouse_ remains the owner, and the current toolbox only borrows the table.
        setCurrentToolbox(testsupport::unowned(warehouse_.get()));
    }

    // Gives null when the list is empty or when the last action is of another class, so a wrong
    // type shows up as a null pointer.
    template <class Action>
    Action* last() {
        return record->actions.empty() ? nullptr : dynamic_cast<Action*>(record->actions.back().get());
    }

    std::string message(const char* text) {
        record->addMessage(1, text);
        auto* m = last<messageAction>();
        return m ? m->msg : "(none)";
    }

    std::unique_ptr<CncProgram> record;

  private:
    // Initialised before the constructor's body runs, so it holds the toolbox from before the
    // test.
    const std::shared_ptr<ToolBoxTable> previousToolbox_ = currentToolbox();
    std::unique_ptr<ToolBoxTable> warehouse_;
};

// curr stays the same machine position in the coordinates of the new offset.
TEST_F(CncBuilders, WorkOffsetKeepsTheMachinePosition) {
    // The machine position is 1 + 100 + 10 = 111, and under the new offset 111 - 1 - 200 = -90. A
    // G92 shift of 5 makes it 116, hence -85. The shift is cleared, as it has been absorbed into
    // the position.
    const struct { double g92, curr, expected; } cases[] = {{0, 10, -90}, {5, 10, -85}};
    for (const auto& c : cases) {
        record = blank(program());
        record->base_offset = point(1, 0, 0);
        record->work_offsets[1] = point(100, 0, 0);
        record->work_offsets[2] = point(200, 0, 0);
        record->work_offsets[2].n = 3;
        record->work_offset_index = 1;
        record->g92_shift = point(c.g92, 0, 0);
        record->curr = point(c.curr, 0, 0);
        record->selectWorkOffset(2);
        EXPECT_EQ(record->curr.x, c.expected);
        EXPECT_EQ(record->point_buffer.points[0].x, c.expected);
        EXPECT_EQ(record->g92_shift.x, 0);
        EXPECT_EQ(record->work_offset_index, 2);
        auto* offset = last<offsetAction>();
        ASSERT_NE(offset, nullptr);
        EXPECT_EQ(offset->point.x, 201);
        EXPECT_EQ(offset->point.n, 3);
        EXPECT_EQ(offset->CSidx, 2);
        EXPECT_EQ(offset->ABS, 0);
    }
    // An index without an offset is ignored, so the count stays at the one action from the last
    // round.
    record->selectWorkOffset(7);
    EXPECT_EQ(record->actions.size(), 1u);
}

TEST_F(CncBuilders, WarehouseToolSetsLengthsAndForgetsThePosition) {
    record->curr = point(1, 2, 3);
    record->curr.s = 800;
    record->addSelectTool(8);
    EXPECT_EQ(record->curr.x, 1) << "no warehouse in use";
    EXPECT_EQ(record->curr.s, 800);

    // Comes before the records are built, because a new record takes its presets from the tool in
    // use.
    useWarehouse();
    for (int tool : {5, 8}) {
        record = blank(program());
        record->curr = point(1, 2, 3);
        record->curr.n = 30;
        record->vars[9000] = record->vars[9001] = 0;  // preset from the tool in use
        record->addSelectTool(tool);
        auto* select = last<selectToolAction>();
        ASSERT_NE(select, nullptr);
        EXPECT_EQ(select->tool, tool);
        EXPECT_EQ(select->N, 30);
        const bool fromWarehouse = tool == 8;
        // Comparing a condition with fromWarehouse tests both ways: tool 8 must bring its values,
        // and tool 5, which has none here, must leave the record alone.
        EXPECT_EQ(record->vars[9000] == 42.5, fromWarehouse) << tool;
        EXPECT_EQ(record->vars[9001] == 3, fromWarehouse) << tool;
        EXPECT_EQ(std::isnan(record->curr.x) && std::isnan(record->curr.y), fromWarehouse) << tool;
        EXPECT_EQ(record->curr.s == 12000, fromWarehouse) << tool;
        EXPECT_EQ(record->point_buffer.points[0].s == 12000, fromWarehouse) << tool;
    }
}

TEST_F(CncBuilders, MessagesShowValues) {
    record->curr.x = 12.5;
    record->curr.c = 0.25;
    record->vars[7] = 3;
    record->vars[9999] = -1.5;
    record->tool = 4;
    // An axis value is followed by an added space, so "#X mm" shows two, while blanks after a
    // variable number are swallowed. Variable 9999 is accepted, but 0 and 10000 are not. The first
    // reference that is not recognised ends the replacing: in "#7#Q #X" the #X stays as written.
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"#X mm", "12.5  mm"}, {"#7 done", "3 done"},      {"#7   done", "3 done"}, {"#Q", "#Q"},
        {"X= #X", "X= 12.5 "}, {"50 #", "50 #"},           {"C#C", "C0.25 "},       {"#9999", "-1.5 "},
        {"#0 #X", "#0 #X"},    {"#10000 #X", "#10000 #X"}, {"#7#Q #X", "3 #Q #X"},  {"#x", "#x"},
        {"#T", "Tool4"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(message(c.text), c.shown) << c.text;
    }
    EXPECT_EQ(last<messageAction>()->type, 1);
    EXPECT_EQ(last<messageAction>()->N, 30);

    useWarehouse("Mill 6mm");
    // With a warehouse, the name of the tool in use is shown. Without a name, it is that tool's
    // number, 8, and not the record's own 4.
    EXPECT_EQ(message("#T!"), "Mill 6mm!");
    useWarehouse();
    EXPECT_EQ(message("#T"), "Tool8");
}

// Long texts are cut, never written past: the work buffer holds 1,024 characters, the message 255.
TEST_F(CncBuilders, LongMessagesAreCut) {
    // Shown with six significant digits as 123457. With the added space, two characters of input
    // grow to seven, so the text overflows while it is being expanded and not just when it is
    // copied.
    record->curr.x = 123456.75;
    std::string xs;
    for (int i = 0; i < 1000; ++i) {
        xs += "#X";
    }
    EXPECT_EQ(message(xs.c_str()).size(), size_t(messageAction::kTextSize));
    EXPECT_EQ(message(xs.c_str()).substr(0, 20), "123457 123457 123457");
    const std::string plain(3000, 'a');
    EXPECT_EQ(message(plain.c_str()), std::string(255, 'a'));
}

TEST_F(CncBuilders, CompensationChangeBeforeARapid) {
    record->comp_changed = true;
    record->comp_side = 1;
    record->tool_length = 2.5;
    record->curr = point(5, 6, 7);
    record->curr.n = 30;
    // The target equals the current position, yet the move is still added. The owed compensation
    // goes in front of it, so that it is in force when the move runs.
    record->addMoveTo(point(5, 6, 7), 10000, true);
    ASSERT_EQ(record->actions.size(), 2u);
    auto* comp = dynamic_cast<toolCompAction*>(record->actions[0].get());
    auto* move = dynamic_cast<moveToAction*>(record->actions[1].get());
    ASSERT_NE(comp, nullptr);
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(comp->N, 30);
    EXPECT_EQ(comp->side, 1);
    EXPECT_EQ(move->N, 30);
    EXPECT_EQ(move->loc.x, 5);
    EXPECT_FALSE(move->trunc);
    EXPECT_TRUE(move->skip_dh);
    EXPECT_FALSE(record->comp_changed);
    // The buffer starts again with the rapid's target as its single point.
    EXPECT_EQ(record->point_buffer.count, 1);
    EXPECT_EQ(record->point_buffer.points[0].z, 7);
    record->addMoveTo(point(1, 1, 1), 10000, false);
    EXPECT_EQ(record->actions.size(), 3u) << "owed only once";
}

TEST_F(CncBuilders, SubprogramsAddTheirLengthAndCheckpointsOnlyAtTopLevel) {
    snprintf(prefs->cnc_subprograms_dir, sizeof prefs->cnc_subprograms_dir, "d:\\subs");
    // The # stands for the cycle number, so cycle 3 gives PROG_G83.
    snprintf(prefs->canned_cycles_prg, sizeof prefs->canned_cycles_prg, "cycles/PROG_G8#.cnc");
    record->curr = point(1, 2, 3);
    const double params[4] = {1, 2, 3, 4};
    record->addNumberedSubprogram(3, params);
    auto* sub = last<subprogramAction>();
    ASSERT_NE(sub, nullptr);
    EXPECT_STREQ(sub->filename, "d:\\subs/subprogram3.cnc");
    EXPECT_EQ(sub->params, (std::vector<double>{1, 2, 3, 4}));
    // Each call adds a fixed 25, since the true length is not known here. The position becomes
    // unknown as well, because the subprogram may move the machine.
    EXPECT_EQ(record->total_length, 25);
    EXPECT_TRUE(std::isnan(record->curr.x));

    record->cycle = 3;
    record->cycle_params[19] = 9;
    record->addCycleHole();
    sub = last<subprogramAction>();
    EXPECT_STREQ(sub->filename, "cycles/PROG_G83.cnc");
    EXPECT_EQ(sub->n_param, 20);
    EXPECT_EQ(sub->params[19], 9);
    EXPECT_EQ(record->total_length, 50);

    record->addCheckpoint(true);
    EXPECT_NE(last<checkpointAction>(), nullptr);
    // The third argument makes the program a nested one, which gets no checkpoint.
    const auto nested = program("", nullptr, true);
    nested->addCheckpoint(true);
    EXPECT_TRUE(nested->actions.empty());
}

TEST_F(CncBuilders, BranchLabels) {
    record->addJump(-20);
    record->addJump(-80);
    record->addJump(12);
    record->addConditionalJump(-5, 7, false, 300);
    record->addBusJump(-5, 2, 4, true, -1);
    record->addBusJump(10, -1, 4, true, -1);
    record->addBusJump(10, 2, -1, true, -1);
    record->addLoop(-10, 3);
    record->addSubroutineCall(500);
    record->addSubroutineReturn();
    record->addExternalScript(0, 1, 2, 3);
    record->addExternalScript(40, 1, 2, 3);
    // Negative labels count back from 30: -20 gives 10, -5 gives 25, and -80 stops at 0. The bus
    // jump keeps its -5 as given. The two bus jumps to 10, the return and the script with label 0
    // register no branch, which leaves eight entries for twelve calls.
    const int labels[] = {10, 0, 12, 25, -5, 20, 500, 40};
    ASSERT_EQ(record->branches.size(), std::size(labels));
    for (size_t i = 0; i < record->branches.size(); ++i) {
        EXPECT_EQ(static_cast<BranchAction*>(record->branches[i])->L_block_nr, labels[i]) << i;
    }
    EXPECT_EQ(record->actions.size(), 10u);
    auto* conditional = static_cast<jumpAction*>(record->branches[3]);
    EXPECT_EQ(conditional->sensor, 7);
    EXPECT_EQ(conditional->analog, 300);
    // A -1 here tells a sensor jump from a bus jump.
    EXPECT_EQ(conditional->bus_id, -1);
}

// The workplane keeps the machine position: (10, 0) on a plane turned a quarter about Z is (0, -10).
TEST_F(CncBuilders, WorkplaneKeepsTheMachinePosition) {
    record->curr = point(10, 0, 4);
    // The X axis has length 2 on purpose. It must be scaled to 1, or positions on the plane would
    // be scaled with it.
    record->addWorkPlane({0, 0, 0}, {0, 0, 0}, {0, 2, 0}, {-1, 0, 0}, {0, 0, 1});
    EXPECT_NEAR(record->curr.x, 0, 1e-12);
    EXPECT_NEAR(record->curr.y, -10, 1e-12);
    EXPECT_NEAR(record->curr.z, 4, 1e-12);
    EXPECT_NEAR(record->point_buffer.points[0].y, -10, 1e-12);
    auto* plane = last<workPlanAction>();
    ASSERT_NE(plane, nullptr);
    EXPECT_NEAR(plane->plane.VxY, 1, 1e-12) << "axes normalised";
    // The new plane replaces the first one and is not stacked on it, so the position returns to
    // (10, 0).
    record->addWorkPlane({0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    EXPECT_NEAR(record->curr.x, 10, 1e-12);
    EXPECT_NEAR(record->curr.y, 0, 1e-12);
}

TEST_F(CncBuilders, PositionChanges) {
    prefs->home_pos = {100, 200, 50};
    prefs->b_home_angle = 90;
    prefs->enable_y2_axis = true;
    record->base_offset = point(1, 2, 3);

    // The steps below share one record, so each starts from the position the one before has left.
    record->curr = point(5, 5, 5);
    record->addMoveHome(2);
    EXPECT_EQ(record->curr.y, 200);
    EXPECT_EQ(record->curr.x, 5);
    // Axis 5 is B. Its home angle is set in degrees and stored in radians, so 90 becomes pi / 2.
    record->addMoveHome(5);
    EXPECT_DOUBLE_EQ(record->curr.b, M_PI / 2);
    // An axis of -1 homes the linear axes together.
    record->addMoveHome(-1);
    EXPECT_EQ(record->curr.x, 100);
    EXPECT_EQ(record->curr.z, 50);

    record->addPositionOffset(point(7, 8, 9));
    auto* absolute = last<offsetAction>();
    EXPECT_EQ(absolute->ABS, 1);
    // The base offset is included, 7 + 1 = 8, while the current position becomes the plain 7. The
    // reset then leaves just the base offset, 3 in Z.
    EXPECT_EQ(absolute->point.x, 8);
    EXPECT_EQ(record->curr.x, 7);
    EXPECT_EQ(record->point_buffer.points[0].z, 9);
    record->addOffsetReset();
    EXPECT_EQ(last<offsetAction>()->ABS, 0);
    EXPECT_EQ(last<offsetAction>()->point.z, 3);

    // With the second Y axis enabled, another head makes Y unknown but leaves X valid. A change of
    // kinematics invalidates X and Z too.
    record->addSelectHead(2);
    EXPECT_TRUE(std::isnan(record->curr.y));
    EXPECT_EQ(record->curr.x, 7);
    record->addKinematics(1, true);
    EXPECT_TRUE(std::isnan(record->point_buffer.points[0].x));
    EXPECT_TRUE(std::isnan(record->curr.z));
    // Known values again, so that the NaN below can only come from measuring the tool.
    record->curr = point(1, 1, 1);
    record->addMeasureTool(false);
    EXPECT_TRUE(std::isnan(record->curr.x));
    record->curr.s = 900;
    record->addSpindleOn(false);
    EXPECT_EQ(last<spindleAction>()->speed, 900);
    record->addSpindleOff();
    // Switching off uses the default direction from the preferences and not the one last switched
    // on.
    EXPECT_EQ(last<spindleAction>()->cw, prefs->spindle_default_direction);
    EXPECT_EQ(last<spindleAction>()->speed, 0);
}

}  // namespace
