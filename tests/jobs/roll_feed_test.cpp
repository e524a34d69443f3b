/*
 * Runs the roll feed, which drags material forward page by page, against a controller that records
 * its calls, and compares the recorded lines with the expected sequence. The controller adds to
 * moves and waits whether the gripper was closed, so the order of clamping, dragging and releasing
 * shows in the text. The shared fixture sets up a feed of 450 with a contour reaching to 900,
 * which lets a test see both the drags and whether the contours were shifted along with the
 * material. A derived fixture hands the feed to a CNC program instead of the built-in drags.
 */
#include "config/qorcontrol_prefs.h"
#include "control/status_message.h"
#include "jobs/job.h"
#include "program/cnc_program.h"
#include "tests/support/control/scoped_log.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/program/recording_controller.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::RecordingController;
using testsupport::ScopedEnv;
using testsupport::ScopedLog;
using testsupport::ScopedPrefs;
using testsupport::TempDir;
using Lines = std::vector<std::string>;

// The driver output that closes the gripper; the same number is among the values the program test
// prints.
constexpr int kGripper = 15;

// The trace with the gripper's state at each move and wait (" clamped"), the temporary acceleration
// limit during a move (" acc N") and the spline interpolation when it is off (" plain").
class RollController : public RecordingController {
  public:
    RollController() { simulation = false; }

    // The base class must record the call first, because the note is attached to the last line of
    // the trace.
    void moveToPoint(const PathPoint& target, double speed) override {
        RecordingController::moveToPoint(target, speed);
        note(pathAccLimit > 0 ? " acc " + std::to_string(int(pathAccLimit)) : "");
    }
    void delay(double ms) override {
        RecordingController::delay(ms);
        note(splineInterpolator ? "" : " plain");
    }

    // Works on a copy, so the plain trace stays as recorded and the notes are not added twice.
    Lines annotated() const {
        Lines lines = trace();
        for (const auto& n : notes_) {
            lines[n.first] += n.second;
        }
        return lines;
    }
    bool clamped() { return recordingDriver().output(kGripper); }

  private:
    // The key is the index of the line just recorded, so this may only be called once the trace
    // has a line; on an empty trace the index would wrap round.
    void note(const std::string& more) { notes_[trace().size() - 1] = (clamped() ? " clamped" : "") + more; }

    std::map<size_t, std::string> notes_;
};

// A job of two pages; the second is current and lies feed further on than the material stands.
class RollFeedFixture : public ::testing::Test {
  protected:
    RollFeedFixture() {
        prefs->roll_slip_comp = 5;
        addPage({0, 0, 0}, {{10, 20, 0}, {110, 220, 0}});
        addPage({0, 450, 0}, {{5, 15, 1}, {50, 300, 2}});
        // addPage leaves the first page current, so one step makes the second page the target. Its
        // origin is at 450 and the material stands at 0.
        job.nextPage();
        const point3d contour[] = {{0, 0, 0}, {100, 0, 0}, {100, 900, 0}, {0, 0, 0}};
        auto* p = new Polyline(4, contour);
        job.contours.append(p);
        // Set so that the tests can see a feed clear it.
        job.first_feed = true;
    }

    void addPage(const point3d& origin, const std::vector<point3d>& points) {
        auto* page = new JobPage;
        page->origin = origin;
        page->polylines.append(new Polyline(int(points.size()), points.data()));
        job.pages.append(page);
        job.firstPage();
    }
    // The contour starts with its top at 900, so 900 less this value is how far a feed has shifted
    // it.
    double contourTop() {
        point3d low, high;
        job.contours[0]->boundingBox(low, high);
        return high.y;
    }

    ScopedPrefs prefs;
    ScopedLog log;
    // Both variables are unset for the tests, so that values in the environment they are run from
    // cannot add steps to the trace.
    ScopedEnv pause{"QORCONTROL_ROLL_PAUSE", std::nullopt};
    ScopedEnv homeC{"QORCONTROL_ROLL_HOME_C", std::nullopt};
    Job job;
    // Held by pointer so that a test running several feeds can begin each with an empty trace.
    std::unique_ptr<RollController> controller = std::make_unique<RollController>();
};

TEST_F(RollFeedFixture, ZMotorDragsByTheLongestDragAtMost) {
    ASSERT_TRUE(job.rollFeed(*controller, false));
    // One drag: close the gripper and wait, pull, open it and wait, give a pause its chance while
    // the material is free, then return the axis empty.
    const Lines drags = {
        "delay 100 clamped", "moveToPoint 0 0 205 0 0 0 10000 clamped", "delay 100",
        "handlePause 0",     "moveToPoint 0 0 0 0 0 0 10000",
    };
    Lines expected = {"selectTool 0"};
    // The 450 is split at the limit of 200 into 200, 200 and 50, and each pull is 5 longer to make
    // up for slip.
    for (const char* pull : {"205", "205", "55"}) {
        for (std::string line : drags) {
            // Only the pulling line holds this text; the loop variable is a copy, so the template
            // keeps its 205 for the next round.
            const size_t at = line.find(" 205 ");
            if (at != std::string::npos) {
                line.replace(at + 1, 3, pull);
            }
            expected.push_back(line);
        }
    }
    EXPECT_EQ(controller->annotated(), expected);
    EXPECT_EQ(job.page_origin.y, 450);
    EXPECT_EQ(contourTop(), 450) << "the material moved on under the contours";
    EXPECT_FALSE(job.first_feed);
    EXPECT_FALSE(controller->paused);
}

TEST_F(RollFeedFixture, ZMotorRewinds) {
    // With 50 left to feed, the pull is 55. Rewinding before means going to -55 with the gripper
    // open and pulling up to 0; rewinding after adds a move back to -55, ready for the next feed.
    // With neither, the axis pulls from 0 to 55 and its position there is then declared to be 0.
    const struct {
        bool before, after;
        Lines trace;
    } cases[] = {
        {true,
         false,
         {"selectTool 0", "moveToPoint 0 0 -55 0 0 0 10000", "delay 100 clamped",
          "moveToPoint 0 0 0 0 0 0 10000 clamped", "delay 100", "handlePause 0"}},
        {true,
         true,
         {"selectTool 0", "moveToPoint 0 0 -55 0 0 0 10000", "delay 100 clamped",
          "moveToPoint 0 0 0 0 0 0 10000 clamped", "delay 100", "handlePause 0",
          "moveToPoint 0 0 -55 0 0 0 10000"}},
        {false,
         false,
         {"selectTool 0", "delay 100 clamped", "moveToPoint 0 0 55 0 0 0 10000 clamped", "delay 100",
          "handlePause 0", "setCurrentPosition 0 0 0 0 0 0 0"}},
    };
    for (const auto& c : cases) {
        // The feed moves this on to the page's origin, so it is set back to 400 for each case.
        job.page_origin = {0, 400, 0};
        prefs->roll_rewind_gripper_before = c.before;
        prefs->roll_rewind_gripper_after = c.after;
        controller = std::make_unique<RollController>();
        ASSERT_TRUE(job.rollFeed(*controller, false));
        EXPECT_EQ(controller->annotated(), c.trace) << c.before << c.after;
    }
}

TEST_F(RollFeedFixture, HeadPullsAtAQuarterAcceleration) {
    prefs->roll_z_axis_motor = false;
    prefs->enable_mode_3d = true;
    prefs->home_pos.z = 50;
    PathPoint start;
    start.x = 100;
    // The head pulls towards y = 0. From 300 it has room for the first 205 and ends at 95; for the
    // later pulls it first goes to 205 and 55, just far enough to end at 0.
    start.y = 300;
    start.z = 10;
    controller->setMachinePosition(start);
    ASSERT_TRUE(job.rollFeed(*controller, true));
    // The head rises to the home height of 50 before anything else and keeps x = 100 throughout.
    // The acceleration limit is in force during the clamped moves and absent from the empty ones.
    const Lines expected = {
        "selectTool 0",      "moveToPoint 100 300 50 0 0 0 200",
        "delay 100 clamped", "moveToPoint 100 95 50 0 0 0 20 clamped acc 1250",
        "delay 100",         "moveToPoint 100 205 50 0 0 0 10000",
        "delay 100 clamped", "moveToPoint 100 0 50 0 0 0 20 clamped acc 1250",
        "delay 100",         "moveToPoint 100 55 50 0 0 0 10000",
        "delay 100 clamped", "moveToPoint 100 0 50 0 0 0 20 clamped acc 1250",
        "delay 100",
    };
    EXPECT_EQ(controller->annotated(), expected);
    EXPECT_EQ(controller->pathAccLimit, 0);
    EXPECT_EQ(contourTop(), 900) << "a manual feed leaves the contours";
}

TEST_F(RollFeedFixture, NothingToFeedStillEndsTheFeed) {
    ScopedEnv pauseSet("QORCONTROL_ROLL_PAUSE", "1");
    ScopedEnv homeSet("QORCONTROL_ROLL_HOME_C", "1");
    prefs->roll_rewind_gripper_after = false;
    prefs->c_home_angle = 90;
    // The material stands exactly at the page's origin, then 150 beyond it. Neither case may drag,
    // nor pull the material backwards.
    for (double standing : {450.0, 600.0}) {
        job.page_origin = {0, standing, 0};
        job.first_feed = true;
        controller = std::make_unique<RollController>();
        ASSERT_TRUE(job.rollFeed(*controller, false));
        // What follows the drags is still carried out: the position is declared 0, C turns to 90
        // degrees, which is 1.5708 rad, and is homed as axis 6.
        const Lines expected = {"selectTool 0", "setCurrentPosition 0 0 0 0 0 0 0",
                                "moveToPoint 0 0 0 0 0 1.5708 10000", "homeAxisByNumber 6"};
        EXPECT_EQ(controller->annotated(), expected) << standing;
        EXPECT_TRUE(controller->paused);
        EXPECT_FALSE(job.first_feed);
    }
}

// A stop at any point of the drag: the feed fails and the gripper is open.
TEST_F(RollFeedFixture, StopLeavesTheGripperOpen) {
    prefs->roll_rewind_gripper_before = true;
    for (bool head : {false, true}) {
        for (int calls = 1; calls <= 7; ++calls) {
            prefs->roll_z_axis_motor = !head;
            // Put back to 0 so that each run has the full 450 to feed and the stop meets a drag in
            // progress.
            job.page_origin = {0, 0, 0};
            controller = std::make_unique<RollController>();
            controller->stopAfterCalls = calls;
            EXPECT_FALSE(job.rollFeed(*controller, false)) << head << " " << calls;
            EXPECT_FALSE(controller->clamped()) << head << " " << calls;
        }
    }
}

TEST_F(RollFeedFixture, RefusedWithoutPagesOrALongestDrag) {
    // NaN is listed because it fails every ordering comparison: a check written as page <= 0 would
    // let it through.
    for (double page : {0.0, -5.0, std::numeric_limits<double>::quiet_NaN()}) {
        prefs->roll_limit_page = page;
        EXPECT_FALSE(job.rollFeed(*controller, false)) << page;
    }
    // A refusal comes before the first controller call, so not even a tool is selected.
    EXPECT_TRUE(controller->trace().empty());
    EXPECT_NE(log.text().find("Roll feed refused"), std::string::npos);
    Job empty;
    // A valid limit again, so that the missing pages are the one reason left to refuse.
    prefs->roll_limit_page = 200;
    EXPECT_FALSE(empty.rollFeed(*controller, false));
    EXPECT_TRUE(controller->trace().empty());
}

TEST_F(RollFeedFixture, NextPageFeedsThePageLengthAndPutsThePageBack) {
    job.nextPage();  // the first page: 200 long in Y
    job.pages.currentPage()->trim = true;
    ASSERT_TRUE(controller->trace().empty());
    // The first page's lines run from y = 20 to 220, so the travel is 200 and fits one drag of
    // 205. The contours drop by that travel, from 900 to 700, and the trim flag set above comes
    // out cleared.
    job.feedNextPage(*controller, false);
    EXPECT_EQ(controller->trace()[2], "moveToPoint 0 0 205 0 0 0 10000");
    EXPECT_EQ(controller->trace().size(), 6u) << "one drag";
    EXPECT_EQ(job.pages.currentPage()->origin.y, 0);
    EXPECT_FALSE(job.pages.currentPage()->trim);
    EXPECT_EQ(job.page_origin.y, 0);
    EXPECT_FALSE(job.first_feed);
    EXPECT_EQ(contourTop(), 700);
}

TEST(RollFeed, ManualFeedWithoutPagesDragsTheTravel) {
    ScopedPrefs prefs;
    RollController controller;
    Job job;
    const point3d points[] = {{0, 0, 0}, {10, 0, 0}};
    job.polylines.append(new Polyline(2, points));
    job.feedNextPage(controller, true);
    // One line selects the tool, and each of the five drags of 200 adds five lines.
    EXPECT_EQ(controller.trace().size(), 1u + 5 * 5) << "1000 in five drags";
    EXPECT_EQ(job.pages.count, 0) << "the job's lines stay its own";
    EXPECT_EQ(job.polylines.count, 1u);
}

class RollFeedProgram : public RollFeedFixture {
  protected:
    RollFeedProgram() {
        prefs->roll_use_cnc_program = true;
        prefs->job_repeat_max = 3;
        prefs->job_repeat_n = 1;
        job.pages.currentPage()->trim = true;
        job.first_feed = false;
        // The status message is global, so it is cleared before and after each test; otherwise a
        // text left by one program could pass for the output of another.
        g_status_message.set(nullptr);
    }
    ~RollFeedProgram() override { g_status_message.set(nullptr); }

    void useProgram(const char* name, const std::string& text) {
        const std::string path = dir.file(name);
        // ASSERT_TRUE returns from this helper alone, not from the test that called it, and needs
        // the helper to return void.
        ASSERT_TRUE(testsupport::writeFile(path, text));
        snprintf(prefs->roll_cnc_program, sizeof prefs->roll_cnc_program, "%s", path.c_str());
    }

    TempDir dir;
};

TEST_F(RollFeedProgram, ProgramSeesThePageData) {
    std::string message = "(MSG";
    // Builds one message that prints variables 3000 to 3030, so a single comparison covers the 31
    // values.
    for (int v = 3000; v <= 3030; ++v) {
        message += "#" + std::to_string(v);
    }
    useProgram("roll_move.cnc", "G4 P7\n" + message + ")\n");
    ASSERT_TRUE(job.rollFeed(*controller, false));
    const auto status = g_status_message.get();
    ASSERT_TRUE(status);
    // Values set by the fixture can be found in order: the second page's box from 5 15 1 to 50 300
    // 2, its origin 0 450 0, the first page's box from 10 20 0 to 110 220 0, and the repeat
    // settings 3 and 1 at the end.
    EXPECT_EQ(*status,
              "2 2 450 5 15 1 50 300 2 0 450 0 1 10000 200 5 1200 15 100 100 0 10 20 0 110 220 0 0 0 3 1 ");
    // The program replaces the built-in drags: its own wait of 7 is the one step after the tool
    // selection. The contours are shifted by 450 all the same, although this program moves
    // nothing.
    EXPECT_EQ(controller->annotated(), (Lines{"selectTool 0", "delay 7"}));
    EXPECT_TRUE(controller->splineInterpolator);
    EXPECT_EQ(contourTop(), 450);
}

TEST_F(RollFeedProgram, PlainInterpolatorProgramRunsWithSplinesOff) {
    useProgram("vb_roll.cnc", "G4 P7\n");
    ASSERT_TRUE(job.rollFeed(*controller, true));
    // The wait is noted while the program runs, so it shows the interpolator off at that moment;
    // the next check shows it on again afterwards.
    EXPECT_EQ(controller->annotated(), (Lines{"selectTool 0", "delay 7 plain"}));
    EXPECT_TRUE(controller->splineInterpolator) << "put back";
    EXPECT_EQ(contourTop(), 900) << "a manual feed leaves the contours";
}

TEST_F(RollFeedProgram, MissingProgramFails) {
    snprintf(prefs->roll_cnc_program, sizeof prefs->roll_cnc_program, "%s", dir.file("none.cnc").c_str());
    job.first_feed = true;
    EXPECT_FALSE(job.rollFeed(*controller, false));
    EXPECT_NE(log.text().find("Error executing cnc program: " + dir.file("none.cnc") + "\n"),
              std::string::npos);
    // A failed feed still clears the first-feed flag but leaves the contours where they were.
    EXPECT_FALSE(job.first_feed);
    EXPECT_EQ(contourTop(), 900);
}

}  // namespace
