// Small programs read from run/ and run whole on the recording controller, each against the trace
// beside it (.trace), written by hand. A program the table stops on the way is run a second time;
// its trace then holds the first run, a line "-- second run", and the second run.
#include "tests/program/move_path_testing.h"

#include <filesystem>
#include <functional>
#include <sstream>

namespace {

namespace fs = std::filesystem;

using Controller = testsupport::RecordingController;

fs::path runDir() {
    return fs::path(PROGRAM_TEST_DATA).parent_path() / "run";
}

struct RunCase {
    const char* name;
    std::function<void(QorControlPrefs&, Controller&, WorkFrame&)> setUp;
    double stopAfter;  // mm travelled; below 0: no stop
};

const RunCase kRunCases[] = {
    {"compensated_contour", [](QorControlPrefs&, Controller& c, WorkFrame&) { c.tools[1].radius = 2; }, -1},
    {"stopped_resumed",
     [](QorControlPrefs& p, Controller&, WorkFrame&) { p.cnc_restart_to_last_line = true; }, 250},
    {"intensity_change", [](QorControlPrefs&, Controller&, WorkFrame&) {}, -1},
    {"workplane_rotated", [](QorControlPrefs&, Controller&, WorkFrame&) {}, -1},
    {"workpiece_frame",
     [](QorControlPrefs&, Controller&, WorkFrame& frame) {
         frame = WorkFrame({0, 0, 0}, {1000, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1});
         setWorkpieceFrame(std::make_shared<WorkFrame>(frame));
     },
     -1},
};

Trace linesOf(const std::string& text) {
    Trace lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

class CncPathMoveRun : public MovePathFixture, public ::testing::WithParamInterface<RunCase> {};

TEST_P(CncPathMoveRun, TheControllerTraceIsTheExpectedOne) {
    const RunCase& c = GetParam();
    WorkFrame frame;
    c.setUp(*prefs, controller, frame);
    const std::string file = (runDir() / (std::string(c.name) + ".cnc")).string();
    CncProgram program(file.c_str(), nullptr, false, nullptr, false);
    ASSERT_FALSE(program.reading);
    controller.stopAfterLength = c.stopAfter;
    Trace trace;
    if (!program.run(&controller)) {
        trace = controller.trace();
        trace.push_back("-- second run");
        controller.clearTrace();
        controller.stopRequested = false;
        controller.stopAfterLength = -1;
        EXPECT_TRUE(program.run(&controller)) << c.name;
    }
    trace.insert(trace.end(), controller.trace().begin(), controller.trace().end());
    EXPECT_EQ(trace, linesOf(testsupport::readFile((runDir() / (std::string(c.name) + ".trace")).string())));
}

INSTANTIATE_TEST_SUITE_P(Programs, CncPathMoveRun, ::testing::ValuesIn(kRunCases),
                         [](const ::testing::TestParamInfo<RunCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
