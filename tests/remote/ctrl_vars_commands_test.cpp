// The variable commands over a loopback client against the recording controller: what lands in the
// controller's logic flags and numeric registers, what comes back, and where a list stops.
#include "tests/remote/remote_job_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using RemoteVarsCmd = ctrltest::RemoteJobTest;

TEST_F(RemoteVarsCmd, SingleVariables) {
    controller_.numericRegisters[4] = -3.9;  // as a program may leave it
    expectReplies({
        {"setLogicVar 2 5", "OK: Var 2 = 1"},
        {"setLogicVar 3 0", "OK: Var 3 = 0"},
        {"readLogicVar 2", "OK: Var 2 = 1"},
        {"setNumericVar 7 2.7", "OK: Var 7 = 2"},
        {"setNumericVar 8 -40", "OK: Var 8 = -40"},
        {"readNumericVar 7", "OK: Var 7 = 2"},
        {"readNumericVar 4", "OK: Var 4 = -3"},
    });
    EXPECT_TRUE(controller_.plcFlags[2]);
    EXPECT_FALSE(controller_.plcFlags[3]);
    EXPECT_EQ(controller_.numericRegisters[7].load(), 2.0);
    EXPECT_EQ(controller_.numericRegisters[8].load(), -40.0);
}

// A register beyond int's range, or not a number, is reported at the range's end or as 0, never
// through an undefined conversion.
TEST_F(RemoteVarsCmd, RegistersNoIntCanHoldAreReportedBounded) {
    controller_.numericRegisters[0] = std::numeric_limits<double>::quiet_NaN();
    controller_.numericRegisters[1] = 1e12;
    controller_.numericRegisters[2] = -1e12;
    EXPECT_EQ(ask("readNumericVars 3 0 1 2"), "OK: Vars = [ 0 2147483647 -2147483648 0 0 0 0 0 ]");
}

TEST_F(RemoteVarsCmd, Lists) {
    expectReplies({
        {"setLogicVars 3 0,1 5,7 15,1", "OK: 3 Vars written."},
        {"readLogicVars 3 15 0 1", "OK: Vars = [ 1 1 0 0 0 0 0 0 ]"},
        {"setNumericVars 2 1,10 9,-4.5", "OK: 2 Vars written."},
        {"readNumericVars 8 1 9 1 9 1 9 1 9", "OK: Vars = [ 10 -4 10 -4 10 -4 10 -4 ]"},
    });
    EXPECT_TRUE(controller_.plcFlags[5]);
}

// A list stops at its first bad pair; the pairs before it stay written.
TEST_F(RemoteVarsCmd, BadArguments) {
    expectReplies({
        {"setNumericVars 3 1,11 16,5 2,12", "ERROR: Invalid var."},
        {"setLogicVars 2 4,1 6", "ERROR: No Value"},
        {"setLogicVars 9", "ERROR: Invalid number of vars (1-8)."},
        {"setLogicVars 0", "ERROR: Invalid number of vars (1-8)."},
        {"setNumericVars", "ERROR: Invalid number of vars (1-8)."},
        {"readLogicVars 9 1", "ERROR: Invalid number of vars (1-8)."},
        {"readNumericVars", "ERROR: Invalid number of vars (1-8)."},
        {"readNumericVars 2 1", "ERROR: Invalid var."},
        {"readLogicVars 2 1 -1", "ERROR: Invalid var."},
        {"setLogicVar", "ERROR: Invalid var."},
        {"setLogicVar 16 1", "ERROR: Invalid var."},
        {"setNumericVar -1 1", "ERROR: Invalid var."},
        {"setNumericVar 3", "ERROR: No Value"},
        {"readLogicVar x", "OK: Var 0 = 0"},  // a word that is no number reads as 0
        {"readNumericVar 16", "ERROR: Invalid var."},
    });
    EXPECT_EQ(controller_.numericRegisters[1].load(), 11.0);
    EXPECT_EQ(controller_.numericRegisters[2].load(), 0.0);
    EXPECT_TRUE(controller_.plcFlags[4]);
    EXPECT_EQ(controller_.numericRegisters[3].load(), 0.0);
}

}  // namespace
