// The coordinate-system commands over a loopback client: the system numbers and their G codes, the
// origins in the preferences in use and the save at exit, the workpiece frame installed for program
// jobs (swapped while a drawing pass maps through it), and the limits line.
#include "program/action_context.h"
#include "program/cnc_program.h"
#include "program/flow_actions.h"
#include "program/work_frame.h"
#include "remote/work_area_marks.h"
#include "tests/remote/remote_job_fixture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

// The preferences' origins are reached through the commands, but the save flag, the redraw flag
// and the workpiece frame are globals, so each test starts from known values and cleans up after
// itself.
class RemoteCoordsCmd : public ctrltest::RemoteJobTest {
  protected:
    // save_on_exit_ is initialized before this body runs, so it holds the flag's earlier value and
    // not the false set here. Origin 1 answers to G54 and origin 6 to G59.
    RemoteCoordsCmd() {
        prefs_->cnc_coordsys[1] = {10.5, -2, 3.25};
        prefs_->cnc_coordsys[6] = {1, 2, 3};
        g_save_on_exit = false;
        g_work_area_redraw = false;
    }
    // A frame left installed would carry over into the next test.
    ~RemoteCoordsCmd() override {
        setWorkpieceFrame(nullptr);
        g_work_area_redraw = false;
        g_save_on_exit = save_on_exit_;
    }

    // A current job made from a program file.
    std::shared_ptr<Job> installProgramJob() {
        // The program must exist on disk before CncProgram is given its path.
        const std::string path = dir_.file("job.cnc");
        EXPECT_TRUE(testsupport::writeFile(path, "G0 X10 Y10\n"));
        auto job = std::make_shared<Job>();
        job->is_drawing = false;
        job->cnc_program = std::make_unique<CncProgram>(path.c_str(), nullptr, false, nullptr, false);
        job->state = kJobReady;
        setCurrentJob(job);
        return job;
    }

    testsupport::TempDir dir_;
    const bool save_on_exit_ = g_save_on_exit;
};

TEST_F(RemoteCoordsCmd, SystemNumbersMapToTheirGCodes) {
    // 54 to 59 are other names for 1 to 6: 54 - 53 = 1, 59 - 53 = 6. 0 and 53 read as zeros and
    // cannot be set. X and Y are printed with three decimals, Z without trailing zeros.
    expectReplies({
        {"getCoordsysOrigin 1", "OK: 10.500, -2.000, 3.25"},
        {"getCoordsysOrigin 54", "OK: 10.500, -2.000, 3.25"},
        {"getCoordsysOrigin 59", "OK: 1.000, 2.000, 3"},
        {"getCoordsysOrigin 0", "OK: 0.000, 0.000, 0"},
        {"getCoordsysOrigin 53", "OK: 0.000, 0.000, 0"},
        {"getCoordsysOrigin 7", "ERROR: Invalid CS number"},
        {"getCoordsysOrigin 52", "ERROR: Invalid CS number"},
        {"getCoordsysOrigin 60", "ERROR: Invalid CS number"},
        {"getCoordsysOrigin -1", "ERROR: Invalid CS number"},
        {"getCoordsysOrigin", "ERROR: Cannot parse CS number"},
        {"setCoordsysOrigin 0 1 2 3", "ERROR: Invalid CS number"},
        {"setCoordsysOrigin 53 1 2 3", "ERROR: Invalid CS number"},
        {"moveCoordsysOrigin 7 1 2 3", "ERROR: Invalid CS number"},
        {"moveCoordsysOrigin", "ERROR: Cannot parse CS number"},
    });
    // Neither reading nor a refused change asks for a save.
    EXPECT_FALSE(g_save_on_exit);
}

TEST_F(RemoteCoordsCmd, OriginsAreSetAndMovedInThePreferences) {
    // Both names of system 1 move the same origin, and each move adds to it: 10.5 + 1 + 1 = 12.5,
    // -2 - 1 - 1 = -4, 3.25 + 0.5 + 0.5 = 4.25. Commas and spaces both separate numbers.
    expectReplies({
        {"setCoordsysOrigin 55 4,5,6", "OK: CS 2 Origin set"},
        {"moveCoordsysOrigin 1 1 -1 0.5", "OK: CS 1 Origin moved"},
        {"moveCoordsysOrigin 54 1 -1 0.5", "OK: CS 1 Origin moved"},
        {"getCoordsysOrigin 55", "OK: 4.000, 5.000, 6"},
        {"getCoordsysOrigin 1", "OK: 12.500, -4.000, 4.25"},
    });
    EXPECT_EQ(currentPrefs()->cnc_coordsys[2].z, 6);
    EXPECT_TRUE(g_save_on_exit);
}

// A number that is no finite number would land in the stored origin: refused like a missing one.
TEST_F(RemoteCoordsCmd, OriginsRefuseMissingAndNonFiniteNumbers) {
    // The last row's number is finite by itself, but 1e308 + 1e308 exceeds the largest double, so
    // the sum has to be checked as well as the input.
    expectReplies({
        {"setCoordsysOrigin 1 1 2", "ERROR: No XYZ Coordinates"},
        {"setCoordsysOrigin 1 nan 2 3", "ERROR: No XYZ Coordinates"},
        {"setCoordsysOrigin 1 1 inf 3", "ERROR: No XYZ Coordinates"},
        {"moveCoordsysOrigin 1 1 2 -nan", "ERROR: No XYZ Coordinates"},
        {"moveCoordsysOrigin 1 1e308 0 0", "OK: CS 1 Origin moved"},
        {"moveCoordsysOrigin 1 1e308 0 0", "ERROR: No XYZ Coordinates"},  // the sum would be inf
    });
    // X was really moved by the one accepted command; Y and Z show that the refused ones stored no
    // part of their values.
    EXPECT_EQ(currentPrefs()->cnc_coordsys[1].y, -2);
    EXPECT_EQ(currentPrefs()->cnc_coordsys[1].z, 3.25);
}

// A running program reads an origin while clients set it: it sees the origin whole, all old or all
// new (ThreadSanitizer reports an origin written under its reader).
TEST_F(RemoteCoordsCmd, OriginsSetWhileARunningProgramReadsThem) {
    ASSERT_TRUE(testsupport::writeFile(dir_.file("nested.cnc"), "G1 X#1101 Y#1102 Z#1103 F1000\n"));
    // The three numbers must be equal from the start, as the check below takes unequal ones for a
    // half-written origin.
    prefs_->cnc_coordsys[1] = {0, 0, 0};
    std::atomic<bool> done{false};
    std::vector<PathPoint> reached;
    // The controller and context belong to this thread alone; only the preferences are shared with
    // the server.
    std::thread program([this, &done, &reached] {
        testsupport::RecordingController controller;
        ActionContext context;
        context.coord_system = 1;
        subprogramAction call(10, dir_.file("nested.cnc").c_str(), {});
        while (!done) {
            call.execute(&controller, &context);
            reached.push_back(controller.machinePosition());
        }
    });
    for (int i = 1; i <= 50; ++i) {
        // Equal values make a torn read visible: a mix of two updates would give something like 7
        // 7 8.
        const std::string value = std::to_string(i);
        EXPECT_EQ(ask("setCoordsysOrigin 1 " + value + " " + value + " " + value), "OK: CS 1 Origin set");
    }
    done = true;
    // The vector has no lock, so it may be read only after the join.
    program.join();
    ASSERT_FALSE(reached.empty());
    for (const PathPoint& p : reached) {
        EXPECT_TRUE(p.x == p.y && p.y == p.z) << p.x << " " << p.y << " " << p.z;
    }
    EXPECT_EQ(currentPrefs()->cnc_coordsys[1].x, 50);
}

// The refusals come in order: no job, then a drawing job, then bad numbers, then a running job.
// Each step removes one cause to reach the next.
TEST_F(RemoteCoordsCmd, WorkpieceFrameOnlyForIdleProgramJobs) {
    EXPECT_EQ(ask("setWorkpieceWP 0 0 0 0 0 0 1 0 0 0 1 0 0 0 1"), "ERROR: No job loaded");
    installJob({line({{0, 0, 0}, {10, 0, 0}})});
    EXPECT_EQ(ask("setWorkpieceWP 0 0 0 0 0 0 1 0 0 0 1 0 0 0 1"), "ERROR: WP requires a Full-CNC program");
    const std::shared_ptr<Job> job = installProgramJob();
    // Fifteen finite numbers are needed; the first row has fourteen.
    expectReplies({
        {"setWorkpieceWP 0 0 0 0 0 0 1 0 0 0 1 0 0 0", "ERROR: Insuficient WP parameters"},
        {"setWorkpieceWP 0 0 0 0 0 0 1 0 0 0 1 0 0 0 nan", "ERROR: Insuficient WP parameters"},
        {"setWorkpieceWP 0 0 0 0 inf 0 1 0 0 0 1 0 0 0 1", "ERROR: Insuficient WP parameters"},
    });
    job->executing = true;
    controller_.beginWork(controller_.running);
    EXPECT_EQ(ask("setWorkpieceWP 0 0 0 0 0 0 1 0 0 0 1 0 0 0 1"), "ERROR: Job is running");
    controller_.endWork(controller_.running);
    // No refused command may leave a frame or a redraw request behind.
    EXPECT_EQ(workpieceFrame(), nullptr);
    EXPECT_FALSE(g_work_area_redraw);
}

TEST_F(RemoteCoordsCmd, WorkpieceFrameGetsUnitAxes) {
    installProgramJob();
    // The groups are origin, offset and the X, Y and Z axes. Each axis is divided by its length:
    // 0,3,0 becomes 0,1,0; -0.5,0,0 becomes -1,0,0; 0,0,20 becomes 0,0,1.
    EXPECT_EQ(ask("setWorkpieceWP 1,2,3, 4,5,6, 0,3,0, -0.5,0,0, 0,0,20"), "OK: WP defined");
    const std::shared_ptr<const WorkFrame> frame = workpieceFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->X0, 1);
    EXPECT_EQ(frame->Z0, 3);
    EXPECT_EQ(frame->OffX, 4);
    EXPECT_EQ(frame->OffZ, 6);
    EXPECT_DOUBLE_EQ(frame->VxY, 1);
    EXPECT_DOUBLE_EQ(frame->VyX, -1);
    EXPECT_DOUBLE_EQ(frame->VzZ, 1);
    EXPECT_TRUE(g_work_area_redraw);
}

// The frame a drawing pass maps through stays alive while the server replaces it (the sanitizer
// reports a frame freed under a reader).
TEST_F(RemoteCoordsCmd, FrameReplacedWhileADrawingPassReadsIt) {
    installProgramJob();
    std::atomic<bool> done{false};
    std::thread drawing([&done] {
        PathPoint point{};
        point.x = 1;
        while (!done) {
            // One pointer serves both mappings, as a second call could return a newer frame. It is
            // null until the first command is served.
            if (const std::shared_ptr<const WorkFrame> frame = workpieceFrame()) {
                point = frame->inverseMap(frame->map(point));
            }
        }
    });
    // Each round changes the X offset and the slant of the X axis, so every frame differs from the
    // last.
    for (int i = 1; i <= 50; ++i) {
        const std::string command =
            "setWorkpieceWP 0 0 0 " + std::to_string(i) + " 0 0 1 " + std::to_string(i) + " 0 0 1 0 0 0 1";
        EXPECT_EQ(ask(command), "OK: WP defined");
    }
    done = true;
    drawing.join();
    EXPECT_EQ(workpieceFrame()->OffX, 50);
}

TEST_F(RemoteCoordsCmd, LimitsLineHoldsEighteenValues) {
    prefs_->a_min_angle = -90;
    prefs_->c_home_angle = 45;
    prefs_->home_pos = {5, 6, 7};
    const std::string limits = ask("getLimits");
    // The first three values of Min and Max are left open; the rest must match the preferences set
    // above.
    const std::regex form(
        "OK: Min\\((\\S+ \\S+ \\S+) / -90\\.000 0\\.000 0\\.000\\) Max\\((\\S+ \\S+ \\S+) / 360\\.000 "
        "180\\.000 "
        "360\\.000\\) Home\\(5\\.000 6\\.000 7\\.000 / 0\\.000 0\\.000 45\\.000\\)");
    EXPECT_TRUE(std::regex_match(limits, form)) << limits;
    // Three groups of six make 18. This also holds the open X, Y and Z limits to three decimals,
    // as one printed otherwise would lower the count.
    const std::regex number("-?\\d+\\.\\d{3}");
    EXPECT_EQ(
        std::distance(std::sregex_iterator(limits.begin(), limits.end(), number), std::sregex_iterator()),
        18);
}

}  // namespace
