// cncdump and jobrun run as a user runs them: a program that cannot be read ends with status 1 and
// its reason; jobrun reports the length a program job cut, and stops a program that never ends once
// its time limit has passed, in simulated time or, for a loop that does not move, in wall time.
#include "tests/support/temp_dir.h"
#include "tests/tools/dxf2xml_testing.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ToolCase {
    const char* program;
    std::vector<std::string> options;
    int status;
    const char* expected;  // a line of what the tool wrote
};

// Preferences under which a program file is a program job, not a drawing.
constexpr char kProgramJobPrefs[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<storable-file><object id=\"0\" class=\"STORABLE-HEADER\"><int name=\"num-objects\">2</int></object>\n"
    "<object id=\"1\" class=\"qorcontrol_prefs\">\n"
    "<bool name=\"auto_cnc_tool_management\">False</bool>\n"
    "</object></storable-file>\n";

class ProgramBoundsTools : public ::testing::Test {
  protected:
    Dxf2xmlRun run(const char* tool, const ToolCase& c) {
        const std::string path = dir_.file("program.cnc");
        const std::string prefs = dir_.file("program_jobs.rc");
        EXPECT_TRUE(testsupport::writeFile(path, c.program));
        EXPECT_TRUE(testsupport::writeFile(prefs, kProgramJobPrefs));
        std::vector<std::string> args = {"--prefs", prefs};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(path);
        return runCapturingErrors(tool, args);
    }

    testsupport::TempDir dir_;
};

TEST_F(ProgramBoundsTools, CncdumpFailsWithTheReason) {
    const ToolCase cases[] = {
        {"G0 X1\nG1 X[INF*10]\n", {}, 1, "Error: a coordinate is no finite number at line 2 of '"},
        {"G0 X1.5\n", {}, 0, "MoveTo action N=1 Done=0 loc=X1.5,Ynan,Z0 A0,B0,C0 speed=10000 trunc=0 \n"},
    };
    for (const ToolCase& c : cases) {
        const Dxf2xmlRun result = run(CNCDUMP_PATH, c);
        EXPECT_EQ(result.status, c.status) << c.program;
        EXPECT_NE(result.messages.find(c.expected), std::string::npos) << result.messages;
    }
}

TEST_F(ProgramBoundsTools, JobrunReportsTheLengthCutAndEndsEndlessPrograms) {
    const ToolCase cases[] = {
        {"G0 X0 Y0\nG1 X10 F600\nG1 Y10\nM30\n", {}, 0, "cut length: 20.0 mm\n"},
        {"G0 X0 Y0\nN1 G1 X10 F6000\nG1 X0\nG200 L1\n",
         {"--max-time", "20"},
         1,
         "jobrun: stopped at the time limit of 20 s\n"},
        {"N1 G200 L1\n", {"--max-time", "0.5"}, 1, "jobrun: stopped at the time limit of 0.5 s\n"},
        {"G0 X0\n",
         {"--max-time", "0"},
         1,
         "jobrun: --max-time takes a number of seconds above 0, not '0'\n"},
        {"G0 X0\n", {"--time", "1"}, 1, "usage: jobrun [--prefs FILE] [--max-time SECONDS] JOB\n"},
        {"(Gordon, Gar)\nG0 X[INF*10]\n", {}, 1, "jobrun: cannot read a job from '"},
    };
    for (const ToolCase& c : cases) {
        const Dxf2xmlRun result = run(JOBRUN_PATH, c);
        EXPECT_EQ(result.status, c.status) << c.program;
        EXPECT_NE(result.messages.find(c.expected), std::string::npos) << result.messages;
    }
}

}  // namespace
