// Selecting a tool: the numbers that fall back to tool 0, the second head, and the spindle delays.
#include "tests/control/reset_fixture.h"

#include <vector>

namespace {

using testsupport::DriverCall;

// Adds nothing to the base fixture and only names the suite. The tests read delays and moves
// recorded by the controller, and outputs from the simulated machine.
class ControllerToolSelect : public resettest::ResetTest {};

TEST_F(ControllerToolSelect, NumbersOutsideTheTableSelectToolZero) {
    for (int n : {7, 9, -1, -40}) {
        // Starts from a tool other than 0, so the fallback has to make a real change in each
        // round.
        c().currentTool = 2;
        c().selectTool(n, false);
        EXPECT_EQ(c().currentTool, 0) << n;
    }
}

TEST_F(ControllerToolSelect, TheCurrentToolAgainDoesNothing) {
    for (int n : {0, 3}) {
        ToolRecord& t = c().tools[n];
        // The spindle output and its delay are there to be noticed: a selection that went through
        // would leave a driver call or a delay behind.
        t.active = true;
        t.hasStart = true;
        t.startOutput = 6;
        t.startDelay = 50;
        c().currentTool = n;
        m().clearLog();
        c().selectTool(n, true);
        EXPECT_TRUE(m().calls().empty()) << n;
        EXPECT_TRUE(c().delays.empty()) << n;
        EXPECT_TRUE(scripts.runs.empty()) << n;
    }
}

TEST_F(ControllerToolSelect, SecondHeadToolsSwapOnlyWhenTheHeadChanges) {
    addSecondHeadX();
    c().tools[4].secondHeadOnly = true;
    c().tools[5].secondHeadOnly = true;
    c().selectTool(4, false);
    EXPECT_TRUE(c().isSecondHeadActive()) << "swapped in";
    c().selectTool(5, false);
    EXPECT_TRUE(c().isSecondHeadActive()) << "no swap between two second-head tools";
    // The slot holds the active head's axis: a small 'x' is the second head's, a capital 'X' the
    // first one's.
    EXPECT_EQ(c().axes[kAxisX]->letter, 'x');
    c().selectTool(1, false);
    EXPECT_FALSE(c().isSecondHeadActive()) << "a first-head tool swaps back";
    EXPECT_EQ(c().axes[kAxisX]->letter, 'X');
}

// Switching on brings the second head to the first one's position before it follows as a slave; a
// stop on the way, or a switch already under way, leaves the heads apart.
TEST_F(ControllerToolSelect, TwoHeadsModeFollowsOnlyAfterTheSecondHeadArrived) {
    addSecondHeadX();
    struct Case {
        const char* what;
        bool busy;
        bool stop;
        size_t moves;
        bool together;
    };
    const Case cases[] = {
        {"switched on", false, false, 1, true},
        {"a stop on the way", false, true, 1, false},
        {"another switch under way", true, false, 0, false},
    };
    for (const Case& k : cases) {
        // Separates the heads again after the first row; clearing the moves afterwards leaves only
        // those of switching on.
        c().setTwoHeadsMode(false);
        c().moves.clear();
        // Raises the stop during the approach move. The move is counted, but the heads must not be
        // coupled after it.
        c().stopOnMove = k.stop;
        g_two_heads_busy = k.busy;
        c().setTwoHeadsMode(true);
        EXPECT_EQ(c().moves.size(), k.moves) << k.what;
        EXPECT_EQ(c().isTwoHeadsMode(), k.together) << k.what;
        EXPECT_EQ(c().axes[kAxisX]->letter, 'X') << k.what << ": the first head in its slots again";
        // A refused call must leave the other switch's mark set, and a completed or stopped one
        // must release its own.
        EXPECT_EQ(g_two_heads_busy, k.busy) << k.what;
        g_two_heads_busy = false;
        c().stopRequested = false;
    }
}

// The old spindle's stop delay and the new one's start delay overlap: one delay of the larger.
TEST_F(ControllerToolSelect, SpindleDelaysOverlap) {
    struct Case {
        double stopDelay;
        double startDelay;
    };
    // The larger delay is on a different side in each row: 80 and 30 give one delay of 80, 20 and
    // 60 one of 60. Two delays in a row would give two entries.
    const Case cases[] = {{80, 30}, {20, 60}};
    for (const Case& k : cases) {
        for (int n : {1, 2}) {
            ToolRecord& t = c().tools[n];
            t.active = true;
            t.hasStart = true;
            // Tool 1 gets output 6 and tool 2 output 7.
            t.startOutput = 5 + n;
            t.stopDelay = k.stopDelay;
            t.startDelay = k.startDelay;
        }
        c().currentTool = 1;
        // Makes tool 1's spindle count as running, so that the change has something to stop.
        c().driver->writeOutput(6, true);
        c().delays.clear();
        c().selectTool(2, true);
        // The braces build a list with one element of this value, not a vector of that size.
        EXPECT_EQ(c().delays, std::vector<double>{std::max(k.stopDelay, k.startDelay)});
        EXPECT_FALSE(m().output(6));
        EXPECT_TRUE(m().output(7));
    }
}

TEST_F(ControllerToolSelect, OffsetsFollowTheTool) {
    ToolRecord& t = c().tools[3];
    t.offset = {1, 2, 3};
    t.cOffset = 0.25;
    t.tangentialOffset = 4;
    c().selectTool(3, false);
    EXPECT_EQ(c().toolOffset.y, 2);
    EXPECT_EQ(c().cOffset, 0.25);
    EXPECT_EQ(c().toolTangentialOffset, 4);
    c().selectTool(0, false);
    // The offsets set above are all positive, so any left over would show in the sum and could not
    // cancel out.
    EXPECT_EQ(c().toolOffset.y + c().cOffset + c().toolTangentialOffset, 0);
}

}  // namespace
