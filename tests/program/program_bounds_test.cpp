// Programs that end and fail clearly: a read that would build too much fails with "the program is
// too large", the limit and its line (the limits lowered here, so that small programs reach them); a
// coordinate of no finite number fails the read with its line; an integer word that no int holds
// counts as not given; labels resolve for many branches, and a dropped branch is no one's target.
#include "program/cnc_program.h"
#include "program/flow_actions.h"
#include "program/motion_actions.h"
#include "tests/program/cnc_testing.h"
#include "tests/support/control/scoped_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

class ProgramBounds : public CncProgramTest {
  protected:
    ~ProgramBounds() override { g_cnc_read_budget = saved_; }

    // The action dump of a program that must read.
    std::string dumpOf(const std::string& text) {
        const auto p = program(text);
        EXPECT_FALSE(p->reading) << text;
        testing::internal::CaptureStdout();
        p->dumpActions();
        return testing::internal::GetCapturedStdout();
    }

    CncReadBudget saved_ = g_cnc_read_budget;
    testsupport::ScopedLog log_;
};

// Lines that repeat themselves or spread their points; each row lowers one limit.
std::string repeated(const std::string& line, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += line;
    }
    return text;
}

TEST_F(ProgramBounds, ABudgetSpentFailsTheReadWithItsLimitAndLine) {
    const std::string longLine = "G1" + repeated(" X1 X2", 100) + "\n";  // read as several lines
    struct {
        const char* what;
        std::string text;
        int64_t CncReadBudget::*limit;
        int64_t value;
        std::string reason;
    } cases[] = {
        {"M201 re-reading a path", "N1 G1 X1 Y1\nG1 X2 Y2\nM201 L1 K100000\n", &CncReadBudget::held_points,
         1000, "the program is too large (more than 1000 path points) at line "},
        {"re-reading comments", "N1 (nothing but a comment)\nM201 L1 K100000\n", &CncReadBudget::bytes, 10000,
         "the program is too large (more than 10000 bytes read) at line "},
        {"large arcs", "G0 X0 Y0\n" + repeated("G2 X0 Y0 I1000 J0\n", 10), &CncReadBudget::computed_points,
         5000, "the program is too large (more than 5000 path points computed) at line 5"},
        {"many moves", repeated("G0 X1\nG0 X2\n", 100), &CncReadBudget::actions, 150,
         "the program is too large (more than 150 actions) at line 151"},
        {"one long line", longLine, &CncReadBudget::held_points, 100,
         "the program is too large (more than 100 path points) at line 1"},
    };
    for (const auto& c : cases) {
        g_cnc_read_budget = saved_;
        g_cnc_read_budget.*c.limit = c.value;
        const auto p = program(c.text);
        EXPECT_TRUE(p->reading) << c.what;
        EXPECT_TRUE(p->actions.empty()) << c.what;
        EXPECT_EQ(p->read_error.compare(0, c.reason.size(), c.reason), 0) << c.what << ": " << p->read_error;
        EXPECT_NE(log_.text().find("Error: " + p->read_error + " of '"), std::string::npos) << c.what;
    }
    g_cnc_read_budget = saved_;
    EXPECT_FALSE(program("N1 G1 X1 Y1\nG1 X2 Y2\n")->reading);  // the same lines without M201 read
}

TEST_F(ProgramBounds, ACoordinateOfNoFiniteNumberFailsTheReadAtItsLine) {
    const std::string overflow = "G1 X1" + std::string(400, '0') + "\n";
    struct {
        std::string text;
        int line;
    } cases[] = {
        {"G1 X[INF*10]\n", 1},
        {overflow, 1},
        {"G0 X0 Y0\nG1 Y[LN[0]]\n", 2},
        {"G1 Z[[INF*10]-[INF*10]]\n", 1},
        {"G0 X0\nG91 G1 X[INF]\nX[INF]\n", 3},
        {"G20\nG1 X[INF]\n", 2},
        {"G0 X0 Y0\nG2 X1 Y0 I[INF*10]\n", 2},
        {"G0 X0 Y0\nG2 X10 Y0 R[INF]\n", 2},
        {"G68 R[INF*10]\n", 1},
        {"G92 X[INF*10]\n", 1},
        {"G0 X1\n(a comment)\nG43 Z[INF*10]\n", 3},
    };
    for (const auto& c : cases) {
        const auto p = program(c.text);
        EXPECT_TRUE(p->reading) << c.text;
        EXPECT_EQ(p->read_error, std::string(kCoordinateNotFinite) + " at line " + std::to_string(c.line))
            << c.text;
    }
}

// R shorter than half the chord: the centre lies midway, and the arc is the half circle over it.
TEST_F(ProgramBounds, ARadiusTooShortForItsChordKeepsTheHalfCircle) {
    const auto p = program("G0 X0 Y0\nG2 X10 Y0 R1 F600\n");
    ASSERT_FALSE(p->reading) << p->read_error;
    double top = 0;
    for (const auto& action : p->actions) {
        if (const auto* path = dynamic_cast<const movePathAction*>(action.get())) {
            for (int i = 0; i < path->npts; ++i) {
                EXPECT_NEAR(std::hypot(path->pts[i].x - 5, path->pts[i].y), 5, 1e-9);
                top = std::max(top, path->pts[i].y);
            }
        }
    }
    EXPECT_GT(top, 4.99);
}

// Each row: a program with an integer word no int holds, a dump line it must not build and one it
// must (empty: none).
TEST_F(ProgramBounds, AnIntegerWordNoIntHoldsCountsAsNotGiven) {
    struct {
        const char* text;
        const char* absent;
        const char* present;
    } cases[] = {
        {"M98 P[INF*10]\n", "SubRoutine action", ""},
        {"G4 I[[INF*10]-[INF*10]]\n", "Wait Event action", " delay=0 var=-1"},
        {"G4 P[INF] F500\n", "Wait Event action", " delay=500 var=-1"},
        {"#1000 = INF\nM7\n", "Output action", ""},
        {"#1000 = INF\n#1001 = 3\nM9\n", " output=0 ", " output=3 state=0 analog=-1 bus_id=-1"},
        {"M1005 J[INF]\n", " state=0 analog=0 ", " output=5 state=1 analog=-1 bus_id=-1"},
        {"M500 I1 J2 K[INF]\n", "bus_id=1", ""},
        {"G500 L1 I1 J2 K[INF]\n", "Jump action", ""},
    };
    for (const auto& c : cases) {
        const std::string dump = dumpOf(c.text);
        EXPECT_EQ(dump.find(c.absent), std::string::npos) << c.text << dump;
        EXPECT_NE(dump.find(c.present), std::string::npos) << c.text << dump;
    }
    EXPECT_EQ(log_.text().find("label"), std::string::npos) << log_.text();
}

TEST_F(ProgramBounds, M201WithALabelNoIntHoldsRepeatsNothing) {
    EXPECT_EQ(program("N1 G0 X1\nM201 L[INF*10] K3\n")->actions.size(),
              program("N1 G0 X1\nM201\n")->actions.size());
}

// Thousands of branches, half of them to a label no block reaches: each dropped one is logged once
// and the others find their blocks.
TEST_F(ProgramBounds, ManyBranchesResolveAndDroppedOnesLeave) {
    constexpr int kLines = 20000;
    std::string text;
    for (int n = 1; n <= kLines; ++n) {
        text += "N" + std::to_string(n) +
                (n % 2 ? " M98 P-5\n" : " G206 L" + std::to_string(n > 2 ? n - 2 : n) + "\n");
    }
    const auto p = program(text);
    ASSERT_FALSE(p->reading);
    int calls = 0;
    for (const auto& action : p->actions) {
        if (const auto* call = dynamic_cast<const subroutineAction*>(action.get())) {
            ASSERT_NE(call->target, nullptr);
            EXPECT_EQ(call->target->N, call->L_block_nr);
            ++calls;
        }
    }
    EXPECT_EQ(calls, kLines / 2);
    const std::string logged = log_.text();
    size_t lines = 0;
    for (size_t at = logged.find("Error: label -5 not found"); at != std::string::npos;
         at = logged.find("Error: label -5 not found", at + 1)) {
        ++lines;
    }
    EXPECT_EQ(lines, size_t(kLines / 2));
}

// The jump at block 10 finds block 100 only in the jump there, which is dropped: it is dropped too,
// never left aiming at a deleted action.
TEST_F(ProgramBounds, ABranchWhoseOnlyTargetIsDroppedIsDroppedToo) {
    const std::string dump = dumpOf("N10 G200 L100\nN100 G200 L500\nN5 G0 X1\n");
    EXPECT_EQ(dump.find("Jump action"), std::string::npos) << dump;
    EXPECT_EQ(log_.text(),
              "Error: label 100 not found parsing cnc file at block 10.\n"
              "Error: label 500 not found parsing cnc file at block 100.\n");
}

}  // namespace
