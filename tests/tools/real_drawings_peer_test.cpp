// jobrun on the real drawings, end to end as a user runs it: the job is loaded through the real
// dxf2xml, cut on the simulated machine, and the length it reports is the drawn length; a drawing
// with nothing to cut ends with status 1, the file named and the reason given.
#include "tests/jobs/real_drawings_testing.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/dxf2xml_testing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

constexpr double kLengthShare = 0.005;  // of the reference length

class RealDrawingsPeer : public ::testing::Test {
  protected:
    RealDrawingsPeer() : drives_("QORCONTROL_DRIVES", dir_.file("drives")) {
        EXPECT_TRUE(testsupport::writeFile(
            prefs_, std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<storable-file>"
                                "<object id=\"0\" class=\"STORABLE-HEADER\"><int name=\"num-objects\">2</int>"
                                "</object>\n<object id=\"1\" class=\"qorcontrol_prefs\">\n"
                                "<string name=\"dxf2xml_cmd\">") +
                        DXF2XML_PATH + "</string>\n</object></storable-file>\n"));
    }

    Dxf2xmlRun jobrun(const std::string& file) {
        return runCapturingErrors(JOBRUN_PATH, {"--prefs", prefs_, realdrawings::pathOf(file)});
    }

    // The number after "cut length: ", or -1 when jobrun printed none.
    static double reportedLength(const std::string& messages) {
        const char kLabel[] = "cut length: ";
        const size_t at = messages.find(kLabel);
        return at == std::string::npos ? -1 : std::strtod(messages.c_str() + at + sizeof kLabel - 1, nullptr);
    }

    testsupport::TempDir dir_;
    testsupport::ScopedEnv drives_;
    const std::string prefs_ = dir_.file("drawings.rc");
};

TEST_F(RealDrawingsPeer, JobrunCutsEachAsDrawn) {
    for (const realdrawings::Drawing& drawing : realdrawings::drawings()) {
        const Dxf2xmlRun run = jobrun(drawing.file);
        if (drawing.refused) {
            EXPECT_EQ(run.status, 1) << drawing.file;
            const std::string path = realdrawings::pathOf(drawing.file);
            EXPECT_NE(
                run.messages.find("Job '" + path + "': nothing to cut or run was read: " + drawing.reason),
                std::string::npos)
                << run.messages;
            EXPECT_NE(run.messages.find("jobrun: cannot read a job from '" + path + "'"), std::string::npos)
                << run.messages;
            continue;
        }
        EXPECT_EQ(run.status, 0) << drawing.file << "\n" << run.messages;
        EXPECT_NE(run.messages.find("state: Done\n"), std::string::npos) << run.messages;
        EXPECT_NEAR(reportedLength(run.messages), drawing.length, drawing.length * kLengthShare)
            << drawing.file << "\n"
            << run.messages;
    }
}

}  // namespace
