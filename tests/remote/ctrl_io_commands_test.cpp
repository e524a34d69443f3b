// The input and output commands over a loopback client against the recording controller, whose
// driver's inputs the test sets and whose outputs it reads back: the replies, the argument errors
// (which touch no input or output), the waits, the spindle-current cache on the virtual clock.
#include "tests/remote/remote_job_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testsupport::DriverCall;

class RemoteIoCmd : public ctrltest::RemoteJobTest {
  protected:
    testsupport::RecordingDriver& driver() { return controller_.recordingDriver(); }
    size_t callCount(DriverCall kind) { return driver().callsOf(kind).size(); }
};

TEST_F(RemoteIoCmd, ReadsInputs) {
    driver().setInput(3, true);
    driver().setInput(7, true);
    driver().setAnalogInput(1, 512);
    driver().setAnalogInput(4, -7);
    expectReplies({
        {"readDigitalInput 3", "OK: Input 3 = 1"},
        {"readDigitalInput 4", "OK: Input 4 = 0"},
        {"readDigitalInputs 3 3,4;7", "OK: Inputs = [1 0 1]"},
        {"readDigitalInputs 1 7", "OK: Inputs = [1]"},
        {"readDigitalInputs 2 x 3", "OK: Inputs = [0 1]"},  // a word that is no number reads as 0
        {"readAnalogInput 1", "OK: Input 1 = 512"},
        {"readAnalogInputs 2 1 4", "OK: AnInputs = [ 512 -7 0 0 ]"},
        {"readAnalogInputs 4 4 4 4 1", "OK: AnInputs = [ -7 -7 -7 512 ]"},
        {"readKeyboard", "OK: Key = 0"},
    });
}

TEST_F(RemoteIoCmd, BadArgumentsTouchNoInputOrOutput) {
    ask("readKeyboard");  // logged in and served before the log is cleared
    driver().clearLog();
    expectReplies({
        {"readDigitalInput", "ERROR: Undefined Input Nr."},
        {"readDigitalInput -1", "ERROR: Undefined Input Nr."},
        {"readDigitalInputs", "ERROR: Invalid number of inputs."},
        {"readDigitalInputs 0", "ERROR: Invalid number of inputs."},
        {"readDigitalInputs 33 1", "ERROR: Invalid number of inputs."},
        {"readDigitalInputs 2 5", "ERROR: Insuficient number of inputs."},
        {"readDigitalInputs 2 5 -3", "ERROR: Insuficient number of inputs."},
        {"readAnalogInput", "ERROR: Undefined Input Nr."},
        {"readAnalogInput -2", "ERROR: Undefined Input Nr."},
        {"readAnalogInputs", "ERROR: Invalid number of vars (1-4)."},
        {"readAnalogInputs 5 1", "ERROR: Invalid number of vars (1-4)."},
        {"readAnalogInputs 2 1", "ERROR: Invalid var."},
        {"readAnalogInputs 2 1 -1", "ERROR: Invalid var."},
        {"waitDigitalInput", "ERROR: Undefined Input Nr."},
        {"waitDigitalInput -5 1", "ERROR: Undefined Input Nr."},
        {"waitDigitalInput 5", "ERROR: Wrong value."},
        {"waitDigitalInput 5 2", "ERROR: Wrong value."},
        {"digitalOutput", "ERROR: Undefined Output Nr."},
        {"digitalOutput -1 1", "ERROR: Undefined Output Nr."},
        {"digitalOutput 5", "ERROR: Wrong Output Value"},
        {"digitalOutput 5 2", "ERROR: Wrong Output Value"},
        {"digitalOutputs", "ERROR: Invalid number of outputs."},
        {"digitalOutputs 33 1,1", "ERROR: Invalid number of outputs."},
        {"digitalOutputs 3 1,1 2,1 3,2", "ERROR: Insuficient number of outputs."},
        {"digitalOutputs 2 1,1 2", "ERROR: Insuficient number of outputs."},
        {"digitalOutputs 2 1,1 -2,1", "ERROR: Insuficient number of outputs."},
        {"checkOutput", "ERROR: Invalid output number"},
        {"checkOutput -3", "ERROR: Invalid output number"},
        {"waitKey", "ERROR: Invalid key code."},
    });
    EXPECT_TRUE(driver().calls().empty());
    EXPECT_TRUE(controller_.trace().empty());
}

TEST_F(RemoteIoCmd, SwitchesOutputs) {
    expectReplies({
        {"digitalOutput 5 1", "OK: Output 5 = 1"},
        {"digitalOutputs 3 1,1 2,1 3,0", "OK: All outputs set"},
        {"digitalOutputs 1 2,0", "OK: All outputs set"},
    });
    EXPECT_TRUE(driver().output(5));
    EXPECT_TRUE(driver().output(1));
    EXPECT_FALSE(driver().output(2));
    EXPECT_FALSE(driver().output(3));
    const std::vector<testsupport::RecordedCall> expected = {
        {DriverCall::WriteOutput, 5, 1}, {DriverCall::WriteOutput, 1, 1}, {DriverCall::WriteOutput, 2, 1},
        {DriverCall::WriteOutput, 3, 0}, {DriverCall::WriteOutput, 2, 0},
    };
    EXPECT_EQ(driver().callsOf(DriverCall::WriteOutput), expected);
}

// The line feed is part of the reply's text, ahead of the CR LF every reply ends with.
TEST_F(RemoteIoCmd, CheckOutputEndsWithItsOwnLineFeed) {
    driver().writeOutput(3, true);
    EXPECT_EQ(askRaw("checkOutput 3"), "OK: Output 3 = 1\n\r\n");
    EXPECT_EQ(askRaw("checkOutput 4"), "OK: Output 4 = 0\n\r\n");
}

TEST_F(RemoteIoCmd, WaitsForAnInputState) {
    driver().setInput(5, false);
    driver().setInput(6, true);
    expectReplies({
        {"waitDigitalInput 5 1", "ERROR: Timeout"},  // no time-out: one look
        {"waitDigitalInput 5 0", "OK: Input 5 = 0"},
        {"waitDigitalInput 6 1 250.9", "OK: Input 6 = 1"},
        {"waitDigitalInput 6 1 nan", "OK: Input 6 = 1"},
    });
    const std::vector<std::string> expected = {
        "waitDigitalInput 5 1 0",
        "waitDigitalInput 5 0 0",
        "waitDigitalInput 6 1 250",
        "waitDigitalInput 6 1 0",
    };
    EXPECT_EQ(controller_.trace(), expected);
}

// The I/O window is closed while a step pulse is due: reads of the pulse card's own numbers wait for
// it to open; numbers from 100 up, served elsewhere on the chain, do not.
TEST_F(RemoteIoCmd, LowNumbersWaitForTheIoWindow) {
    driver().setInput(2, true);
    controller_.positionChanged = false;
    EXPECT_EQ(ask("readDigitalInput 150"), "OK: Input 150 = 0");
    EXPECT_EQ(ask("readAnalogInput 2"), "OK: Input 2 = 0");
    client().send("readDigitalInput 2\r\n");
    EXPECT_TRUE(client().nothingPending());
    controller_.positionChanged = true;
    EXPECT_EQ(client().line(), "OK: Input 2 = 1\r\n");
}

TEST_F(RemoteIoCmd, SpindleCurrentIsReadOncePerWindow) {
    controller_.currentTool = 1;
    controller_.intensityChannels[0].currentInput = 2;
    driver().setAnalogInput(2, 300);
    const std::string first = ask("readSpindleCurrent");
    EXPECT_EQ(first.rfind("OK: Current = ", 0), 0u) << first;
    driver().setAnalogInput(2, 900);
    EXPECT_EQ(ask("readSpindleCurrent"), first);
    EXPECT_EQ(callCount(DriverCall::ReadAnalogInput), 1u);
    clock_.advance(clock_.ticksOf(2500));
    EXPECT_NE(ask("readSpindleCurrent"), first);
    EXPECT_EQ(callCount(DriverCall::ReadAnalogInput), 2u);
}

}  // namespace
