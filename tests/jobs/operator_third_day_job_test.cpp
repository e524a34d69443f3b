// A third working day, as the job sees it: the drawing reader of G-code never leaves out a line that
// moves the head. Such a line it cannot read refuses the file, naming it; a line it cannot read that
// moves nothing is left out with a warning naming it; a ";" comment is no part of its line.
#include "tests/jobs/job_loading_testing.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using OperatorThirdDayJobReading = JobFileTest;

constexpr const char* kNeeds = " needs the full G-code interpreter";
constexpr const char* kMoveNeeds = " is a move that needs the full G-code interpreter";

TEST_F(OperatorThirdDayJobReading, ALineThatMovesIsReadOrTheFileIsRefused) {
    const struct {
        const char* name;
        const char* text;
        int points;           // 0: the job stays empty
        std::string failure;  // why
        std::string warning;  // what a job lacks
    } cases[] = {
        {"an expression in a move's axis word",
         "G21 G90\nG0 X0 Y0\n#1=5\nG1 X100 Y0 F3000\nG1 X100 Y[20+30]\nG1 X0 Y50\nG1 X0 Y0\nM30\n", 0,
         std::string("line 5 'G1 X100 Y[20+30]'") + kMoveNeeds, std::string("line 3 '#1=5'") + kNeeds},
        {"only a parameter set", "G21 G90\nG0 X0 Y0\n#1=5\nG1 X100 Y0 F3000\nG1 X0 Y50\nG1 X0 Y0\nM30\n", 4,
         "", std::string("line 3 '#1=5'") + kNeeds},
        {"a parameter as an arc's centre", "G0 X0 Y0\nG1 X10 F600\ng2 x20 y0 i#2 j0\n", 0,
         std::string("line 3 'g2 x20 y0 i#2 j0'") + kMoveNeeds, ""},
        {"a feed of a move from an expression", "G0 X0 Y0\nG1 F[#7*60]\nG1 X10\n", 0,
         std::string("line 2 'G1 F[#7*60]'") + kMoveNeeds, ""},
        {"a function's name holds no axis word", "#2=[EXP[1]]\nG0 X0 Y0\nG1 X10 F600\n", 2, "",
         std::string("line 1 '#2=[EXP[1]]'") + kNeeds},
        {"comments holding # and [", "G0 X0 Y0 ; start #1\nG1 X10 F600 ; [pitch] #3\n; #4 = 2\n", 2, "", ""},
        {"a motion after a comment's mark is no move", "G0 X0 Y0\nG1 X10 F600\n; G1 X#1\n", 2, "", ""},
    };
    prefs_->auto_cnc_tool_management = true;  // the default reader
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto job = load(c.text);
        EXPECT_EQ(job->state, c.points > 0 ? kJobReady : kJobEmpty);
        EXPECT_EQ(pointsIn(*job), c.points);
        EXPECT_EQ(job->load_failure, c.failure);
        EXPECT_EQ(job->unread_reason, c.warning);
        EXPECT_EQ(job->contours.count, 0u);
    }
}

}  // namespace
