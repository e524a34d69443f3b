/*
 * Feeds short program texts to the reader and looks at the actions, variables and log lines that
 * come out. The fixture writes each text to a program whose constructor reads it through, so all
 * checks run on a finished result, and reading set to false marks a completed read. Most tests
 * read the text as a nested program, which leaves out the end-of-program actions and makes the
 * action count depend on the lines alone. The rest cover what the reader must survive: endless
 * repeats, missing labels, very long paths and input that is no program.
 */
#include "program/flow_actions.h"
#include "program/machine_actions.h"
#include "program/motion_actions.h"
#include "tests/program/cnc_testing.h"
#include "tests/support/control/scoped_log.h"

#include <cmath>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

class CncReader : public CncProgramTest {
  protected:
    // Nested records end without the end-of-program actions, so only the lines' actions remain.
    std::unique_ptr<CncProgram> lines(const std::string& text) { return program(text, nullptr, true); }

    // Picks the actions of one type in program order. The pointers still belong to the program, so
    // it must outlive the returned list.
    template <class Action>
    static std::vector<Action*> all(const CncProgram& p) {
        std::vector<Action*> found;
        for (const auto& a : p.actions) {
            if (auto* action = dynamic_cast<Action*>(a.get())) {
                found.push_back(action);
            }
        }
        return found;
    }

    testsupport::ScopedLog log;
};

TEST_F(CncReader, ProgramNumberAndBlockNumbers) {
    auto p = lines("P1234\nP55\nM10\nM11\nN40 M10\nM11\n");
    EXPECT_EQ(p->program_number, 1234);
    const auto tools = all<toolAction>(*p);
    ASSERT_EQ(tools.size(), 4u);
    // P1234 is no block; P55 is block 1.
    const int blocks[] = {2, 3, 40, 40};
    for (size_t i = 0; i < tools.size(); ++i) {
        EXPECT_EQ(tools[i]->N, blocks[i]) << i;
    }
    EXPECT_EQ(lines("/M10\nM11\n")->actions.size(), 1u) << "block delete";
}

TEST_F(CncReader, RepeatedLetterStartsANewBlock) {
    // A block holds one value for each letter, so the second X closes the first move and begins
    // another. The path has three points: the start, 10 and 20.
    auto p = lines("G1 X10 X20\n");
    ASSERT_EQ(p->point_buffer.count, 1);
    const auto paths = all<movePathAction>(*p);
    ASSERT_EQ(paths.size(), 1u);
    ASSERT_EQ(paths[0]->npts, 3);
    EXPECT_EQ(paths[0]->pts[1].x, 10);
    EXPECT_EQ(paths[0]->pts[2].x, 20);
}

TEST_F(CncReader, AssignmentsAndSlashParameters) {
    // Outside brackets just the first operand is read, so 2 + 3 gives 2 while [2 + 3] gives 5.
    // Without an equals sign #4 stays 0, and the number 10001, which has no variable, is passed
    // over without harm to the next line.
    auto p = lines("#1 = 2 + 3\n#2 = [2 + 3]\n#3 = #2 * 2\n#4 5\n#10001 = 7\nM10 /1 /2\n");
    EXPECT_EQ(p->vars[1], 2);
    EXPECT_EQ(p->vars[2], 5);
    EXPECT_EQ(p->vars[3], 5) << "one operand";
    EXPECT_EQ(p->vars[4], 0);
    EXPECT_EQ(p->block.slash_count, 2);
    EXPECT_EQ(p->block.slash[1], 2);
}

TEST_F(CncReader, RepeatReadsTheRangeAgain) {
    // K3 is the total number of passes, not three more after the first: #1 ends at 3 and M10
    // appears three times.
    auto p = lines("#1 = 0\nN10 #1 = [#1 + 1]\nM10\nN20 M201 L10 K3\nM11\n");
    EXPECT_EQ(p->vars[1], 3);
    EXPECT_EQ(all<toolAction>(*p).size(), 4u);  // three M10, one M11
    // A forward repeat skips to its label.
    auto forward = lines("N1 M201 L5 I1\nM10\nN5 M11\n");
    ASSERT_EQ(forward->actions.size(), 1u);
    EXPECT_EQ(static_cast<toolAction*>(forward->actions[0].get())->state, 0);
}

// Two nested backward repeats share one counter, and a repeat whose label is its own block arms
// itself again: the read stops repeating after its cap and says so.
TEST_F(CncReader, EndlessRepeatsEnd) {
    for (const char* text : {"N10 #1 = [#1 + 1]\nN20 M201 L10 K3\nN30 M201 L20 K3\n", "N10 M201 L10 K5\n"}) {
        auto p = lines(text);
        EXPECT_FALSE(p->reading);
        EXPECT_NE(log.text().find("M201 at block"), std::string::npos) << text;
    }
}

// The call to label 99 is logged and left out, while the call to label 5 is linked to the first
// action of that block. No branch stays pending, so none is left without a target.
TEST_F(CncReader, MissingLabelDropsOnlyItsBranch) {
    auto p = lines("N5 M10\nN6 M98 P99\nN7 M98 P5\n");
    EXPECT_NE(log.text().find("Error: label 99 not found parsing cnc file at block 6.\n"), std::string::npos);
    const auto calls = all<subroutineAction>(*p);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]->target, p->actions[0].get());
    EXPECT_TRUE(p->branches.empty());
}

TEST_F(CncReader, EmptyFileGivesTheEndOfProgram) {
    prefs->home_pos = {100, 200, 50};
    auto p = program("");
    // The order matters: tool off, tool deselected, offset back to system 0, then z up to 50
    // before the move home. The NaN in x means that the lift does not move that axis, so the tool
    // is raised before it travels sideways.
    ASSERT_EQ(p->actions.size(), 5u);
    EXPECT_EQ(static_cast<toolAction*>(p->actions[0].get())->state, 0);
    EXPECT_EQ(static_cast<selectToolAction*>(p->actions[1].get())->tool, -1);
    EXPECT_EQ(static_cast<offsetAction*>(p->actions[2].get())->CSidx, 0);
    auto* up = dynamic_cast<moveToAction*>(p->actions[3].get());
    auto* home = dynamic_cast<moveToAction*>(p->actions[4].get());
    ASSERT_NE(up, nullptr);
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(up->loc.z, 50);
    EXPECT_TRUE(std::isnan(up->loc.x));
    EXPECT_EQ(home->loc.x, 100);
    EXPECT_EQ(home->speed, 10000);
    // Nothing recorded: the extents are home.
    EXPECT_EQ(p->path_min.x, 100);
    EXPECT_EQ(p->path_max.y, 200);
}

TEST_F(CncReader, LongPathsGrowTheBufferAndLeaveItSmall) {
    std::string text = "G1\n";
    for (int i = 1; i <= 40000; ++i) {
        // x alternates between 0 and 1, so no three points in a row lie on one line and none could
        // be merged into a longer straight move.
        text += "X" + std::to_string(i % 2) + " Y" + std::to_string(i) + "\n";
    }
    auto p = lines(text);
    EXPECT_EQ(p->point_buffer.capacity(), CncProgram::kPointBufferStart);
    EXPECT_EQ(p->point_buffer.count, 0);
    int points = 0;
    for (auto* path : all<movePathAction>(*p)) {
        points += path->npts;
    }
    // A lower bound, because a path also holds its starting point and the total can exceed the
    // 40000 moves.
    EXPECT_GE(points, 40000);
}

// Lines that are not G-code: no crash, no hang.
TEST_F(CncReader, GarbageIsPassedOver) {
    std::string binary;
    for (int i = 0; i < 4096; ++i) {
        // 37 is odd, so every run of 256 steps yields each byte value once, including zero and the
        // control characters.
        binary += char((i * 37) & 0xff);
    }
    // The cases are raw bytes, one letter repeated 100000 times, and words whose value is 0/0 or
    // far too large for a block or tool number.
    const std::string longLine = "G1 " + std::string(100000, 'X') + "1\n";
    for (const std::string& text :
         {binary, longLine, std::string("G[0/0] M[0/0] X[0/0] N1e300 T1e300\nG2 X[0/0] I5\n")}) {
        auto p = lines(text);
        EXPECT_FALSE(p->reading);
    }
}

}  // namespace
