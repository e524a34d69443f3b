// Loading G-code into the default reader on a second working day: a program whose moves are all
// written with parameters or expressions is refused with the reason, one with some such lines loads
// and warns of the first, without a wait.
#include "commands/job_file.h"
#include "tests/commands/job_file_fixture.h"
#include "tests/support/gui/main_loop.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using jobfile::PromptAnswer;
using jobfile::PromptRobot;
using jobfile::Transcript;

using OperatorSecondDayJobLoad = jobfile::JobFileGui;

TEST_F(OperatorSecondDayJobLoad, LinesTheDefaultReaderCannotReadAreToldOnLoading) {
    currentPrefs()->auto_cnc_tool_management = true;
    const struct {
        const char* text;
        int state;
        const char* shown;
    } cases[] = {
        {"#3=10\nG0 X [2019*#3+#5] Y [#4]\nG1 X [#3+10] Y [#5] F600\nM30\n", kJobEmpty,
         "message_dialog \"Error reading job file.\nLine 2 'G0 X [2019*#3+#5] Y [#4]' is a move that needs "
         "the "
         "full G-code interpreter.\" [stop] -> ok"},
        {"G0 X0 Y0\nG1 X10 Y0 F600\n#1=2\n", kJobReady,
         "message_dialog \"Warning: line 3 '#1=2' needs the full G-code interpreter.\" [info] -> ok"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        PromptRobot robot({{"message_dialog", PromptAnswer::Ok}});
        loadJobFile(writeFile("systems.cnc", c.text).c_str());
        EXPECT_TRUE(testsupport::pumpUntil([&] { return robot.done(); }));
        EXPECT_EQ(robot.transcript(), Transcript{c.shown});
        ASSERT_TRUE(currentJob());
        EXPECT_EQ(currentJob()->state, c.state);
    }
}

}  // namespace
