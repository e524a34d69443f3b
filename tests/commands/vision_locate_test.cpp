// Vision target location on the real main window under Xvfb, over the recording controller, with a
// python3 stand-in for the vision program (data/fake_vision.py) answering from a table by call.
// The camera's two-second settle runs on a virtual clock.
#include "commands/vision_target_location.h"
#include "commands/vision_target_locator.h"
#include "tests/commands/command_test_helpers.h"
#include "tests/commands/job_execution_fixture.h"
#include "tests/commands/work_area_wait_hand.h"
#include "tests/support/commands/prompt_robot.h"
#include "tests/support/control/virtual_clock.h"
#include "tests/support/gui/main_loop.h"
#include "tests/support/gui/saved_picture.h"

#include "platform/program_log.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using jobexec::g_posts;
using testsupport::PromptAnswer;
using testsupport::PromptRobot;
using Lines = std::vector<std::string>;

constexpr unsigned kCameraOutput = 14;
constexpr unsigned kZoneOutput = 11;
constexpr unsigned kPumpOutput = 12;
constexpr unsigned kLockOutput = 13;
constexpr unsigned kReadyInput = 7;
constexpr double kScale = 10;  // pixels per mm; the field is 64 x 48 mm, 640 x 480 pixels

// An answer that places the target dx, dy (mm) from the image centre.
std::string answerAt(double dx, double dy) {
    char text[120];
    std::snprintf(text, sizeof text, "located line 1 center=320;240 rotation=0 offset=%.17g;%.17g",
                  320 + dx * kScale, 240 + dy * kScale);
    return text;
}

// The controller keeps the clock it finds when it is built, so the virtual one comes first.
struct VisionClock {
    testsupport::VirtualClock clock;
};

class VisionLocatePeer : private VisionClock, public jobexec::JobExecutionGui {
  protected:
    void SetUp() override {
        JobExecutionGui::SetUp();
        QorControlPrefs& prefs = *currentPrefs();
        prefs.target_location_enabled = true;
        prefs.target_location_tool = 5;
        prefs.target_location_working_z = 20;
        prefs.target_location_scale = kScale;
        prefs.target_location_image_length = 64;
        prefs.target_location_image_height = 48;
        prefs.target_location_output = int(kCameraOutput);
        std::snprintf(prefs.locate_cmd, sizeof prefs.locate_cmd, "/usr/bin/python3 -S '%s/fake_vision.py'",
                      COMMANDS_TEST_DATA);
        QorControl& c = controller();
        c.vacuumZoneCount = 1;
        c.vacuumZones[0] = {true, false, int(kZoneOutput), {-1000, -1000, -1000}, {5000, 5000, 1000}};
        c.vacuumPumpOutput = int(kPumpOutput);
        c.workAreas[0] = {true, false, int(kReadyInput), true, int(kLockOutput), {0, 0, 0}, {3000, 2000, 0}};
        controller().recordingDriver().setInput(kReadyInput, true);
    }

    static void answers(const Lines& lines) {
        std::ofstream out("vision_answers.txt");
        for (const std::string& line : lines) {
            out << line << "\n";
        }
    }
    // The outlines the program was handed, one line per call ("5 points").
    static Lines calls() {
        std::ifstream in("vision_calls.txt");
        Lines seen;
        for (std::string line; std::getline(in, line);) {
            seen.push_back(line);
        }
        return seen;
    }
    static void addSquare(Job& job, double x, double y, int tool = 5, double side = 10) {
        const double h = side / 2;
        const point3d corners[] = {
            {x - h, y - h, 0}, {x + h, y - h, 0}, {x + h, y + h, 0}, {x - h, y + h, 0}, {x - h, y - h, 0}};
        job.addPolyline(new Polyline(5, corners), tool, 0, 0, 0);
    }
    // A cut line (tool 1) from (0, 0) to (100, 0) and a target square at each centre.
    std::shared_ptr<Job> targetsJob(const std::vector<point3d>& centres) {
        auto job = drawingJob({{{0, 0, 0}, {100, 0, 0}}});
        for (const point3d& c : centres) {
            addSquare(*job, c.x, c.y);
        }
        return job;
    }
    static const point3d& cutStart(const Job& job) { return job.polylines[0]->points[0]; }

    bool output(unsigned n) { return controller().recordingDriver().output(n); }
    bool allOff() { return !output(kCameraOutput) && !output(kLockOutput) && !output(kPumpOutput); }
    int traced(const std::string& prefix) {
        int n = 0;
        for (const std::string& line : controller().trace()) {
            n += line.compare(0, prefix.size(), prefix) == 0;
        }
        return n;
    }

    Lines locate(const Lines& script) {
        std::vector<testsupport::PromptStep> steps;
        steps.resize(script.size(), {"message_dialog", PromptAnswer::Ok});
        PromptRobot robot(steps);
        on_locate_targets_activate(nullptr, nullptr);
        EXPECT_TRUE(robot.done());
        return robot.transcript();
    }
    void expectMessages(const Lines& texts) {
        Lines expected;
        for (const std::string& text : texts) {
            expected.push_back(stopMessage(text));
        }
        EXPECT_EQ(locate(texts), expected);
    }
};

TEST_F(VisionLocatePeer, AnswerIsReadAsMillimetresFromTheImageCentre) {
    answers({"located line 1 center=320;240 rotation=0 offset=330;240"});
    point3d offset{7, 7, 7};
    ASSERT_TRUE(runVisionLocator(offset));
    EXPECT_DOUBLE_EQ(offset.x, 1.0);
    EXPECT_DOUBLE_EQ(offset.y, 0.0);
    EXPECT_EQ(offset.z, 0.0);
    EXPECT_NE(log_.text().find("Target offset = 1,0\n"), std::string::npos) << log_.text();
    {
        testsupport::ScopedEnv mirror("QORCONTROL_VISION_MIRROR_X", "");
        ASSERT_TRUE(runVisionLocator(offset));
        EXPECT_DOUBLE_EQ(offset.x, -1.0);
        EXPECT_DOUBLE_EQ(offset.y, 0.0);
    }
    testsupport::ScopedEnv mirror("QORCONTROL_VISION_MIRROR_Y", "1");
    answers({answerAt(0, 2)});
    ASSERT_TRUE(runVisionLocator(offset));
    EXPECT_DOUBLE_EQ(offset.y, -2.0);
    EXPECT_EQ(calls().size(), 3u);
}

// Nothing, garbage, three numbers or a flood: four tries, then no answer and no message; the point is
// left as it was.
TEST_F(VisionLocatePeer, UnusableAnswersAreTriedFourTimes) {
    for (const char* bad :
         {"@none", "garbage", "located line 1 center=320;240 rotation=0 offset=330", "@big"}) {
        SCOPED_TRACE(bad);
        std::remove("vision_calls.txt");
        answers({bad});
        point3d offset{7, 8, 9};
        PromptRobot robot({});
        EXPECT_FALSE(runVisionLocator(offset));
        EXPECT_EQ(calls().size(), 4u);
        EXPECT_EQ(offset.x, 7);
        EXPECT_EQ(offset.y, 8);
    }
    std::snprintf(currentPrefs()->locate_cmd, sizeof currentPrefs()->locate_cmd,
                  "no-such-vision-program-qor");
    point3d offset;
    {
        PromptRobot robot({});
        EXPECT_FALSE(runVisionLocator(offset));  // the shell's 127, four times
    }
    testsupport::ScopedEnv comspec("COMSPEC", "/nonexistent/interpreter");
    PromptRobot told({{"message_dialog", PromptAnswer::Ok}});
    EXPECT_FALSE(runVisionLocator(offset));
    EXPECT_EQ(told.transcript(), Lines{stopMessage("Error executing vision sub-system !")});
}

TEST_F(VisionLocatePeer, TwoTargetsTurnTheJobAndTheCameraGoesOff) {
    auto job = targetsJob({{200, 100, 0}, {300, 100, 0}});
    // Found 1 mm higher and 1 mm lower: the job turns about the midpoint between them.
    answers({answerAt(0, 1), answerAt(0, -1)});
    expectMessages({});
    EXPECT_EQ(calls(), (Lines{"5 points", "5 points"}));
    const double turn = std::atan2(-2.0, 100.0);
    const point3d& start = cutStart(*job);
    EXPECT_NEAR(start.x, 250 + -250 * std::cos(turn) + 100 * std::sin(turn), 1e-9);
    EXPECT_NEAR(start.y, 100 + -250 * std::sin(turn) - 100 * std::cos(turn), 1e-9);
    EXPECT_NE(log_.text().find("Offset = 0.000000,0.000000 Rotation = 1.14576"), std::string::npos)
        << log_.text();
    // Up to the working Z first, then over each target (plus the camera's offsets, here 0).
    EXPECT_EQ(controller().trace(),
              (Lines{"headUp", "selectTool 0", "moveTo 0 0 20 10000", "positionCAxis 0",
                     "moveTo 200 100 20 1000", "positionCAxis 0", "moveTo 300 100 20 1000"}));
    EXPECT_TRUE(allOff());
    EXPECT_EQ(g_posts, 0);
    activate("view_program_extents1");
    redrawWorkArea(nullptr, nullptr, nullptr);
    EXPECT_TRUE(testsupport::pumpUntil([] { return !gtk_events_pending(); }));
    EXPECT_TRUE(
        testsupport::savePicture(g_main_window, testsupport::artifactPath("vision_two_target_fit.png")));
}

TEST_F(VisionLocatePeer, AtTheWorkingHeightZDoesNotMove) {
    controller().setMachinePosition(PathPoint{0, 0, 20, 0, 0, 0});
    targetsJob({{200, 100, 0}});
    answers({answerAt(0.5, 0)});
    expectMessages({});
    EXPECT_EQ(traced("moveTo "), 1);  // over the target only
    EXPECT_EQ(calls().size(), 1u);
}

// Counts of targets: 45 gives 40 calls; 5 is refused before any change and any start; 4 and 6 reach
// the correction map, which moves the cut line with the targets.
TEST_F(VisionLocatePeer, TargetCountsAndTheCorrectionMap) {
    currentPrefs()->target_location_autostart = true;
    struct Case {
        int targets;
        size_t calls;
        const char* refusal;
    };
    for (const Case c : {Case{45, 40, nullptr}, Case{5, 5, "Invalid Number of Targets"}, Case{4, 4, nullptr},
                         Case{6, 6, nullptr}}) {
        SCOPED_TRACE(c.targets);
        std::remove("vision_calls.txt");
        g_posts = 0;
        std::vector<point3d> centres;
        for (int k = 0; k < c.targets; ++k) {
            centres.push_back({100 + 60.0 * (k % 2) + 120.0 * (k / 10), 100 + 60.0 * ((k / 2) % 5), 0});
        }
        auto job = targetsJob(centres);
        answers({answerAt(0.5, 0.25)});
        expectMessages(c.refusal ? Lines{c.refusal} : Lines{});
        EXPECT_EQ(calls().size(), c.calls);
        EXPECT_NEAR(cutStart(*job).x, c.refusal ? 0 : 0.5, 1e-6);
        EXPECT_NEAR(cutStart(*job).y, c.refusal ? 0 : 0.25, 1e-6);
        EXPECT_EQ(g_posts, c.refusal ? 0 : 1);
        controller().endWork(controller().running);
    }
}

// Found 0.3 of the field off: the job is corrected and looked at again (2n calls); 0.6 is outside and
// switches everything off; exactly half the field is accepted.
TEST_F(VisionLocatePeer, FarTargetsAreLookedAtAgainAndOutsideIsRefused) {
    struct Case {
        double fieldFraction;
        const char* refusal;
        size_t calls;
    };
    for (const Case c : {Case{0.3, nullptr, 4}, Case{0.6, "Target location outside valid area !", 1},
                         Case{0.5, nullptr, 4}}) {
        SCOPED_TRACE(c.fieldFraction);
        std::remove("vision_calls.txt");
        const double dx = 64 * c.fieldFraction;
        auto job = targetsJob({{200, 100, 0}, {300, 100, 0}});
        answers({answerAt(dx, 0), answerAt(dx, 0), answerAt(0, 0)});
        expectMessages(c.refusal ? Lines{c.refusal} : Lines{});
        EXPECT_EQ(calls().size(), c.calls);
        EXPECT_NEAR(cutStart(*job).x, c.refusal ? 0 : dx, 1e-9);
        EXPECT_TRUE(allOff());
    }
}

// A camera that keeps finding the targets far off, or no usable answer at all, or a value that is no
// number: the cleanup and the operator told.
TEST_F(VisionLocatePeer, AnswersThatNeverSettleEndWithCleanup) {
    struct Case {
        const char* name;
        Lines answers;
        const char* refusal;
        size_t calls;
    };
    const std::vector<Case> cases = {
        {"always far off", {answerAt(20, 0)}, "Error locating target !", 20},
        {"nothing", {"@none"}, "Error locating target !", 4},
        {"three numbers",
         {"located line 1 center=320;240 rotation=0 offset=330"},
         "Error locating target !",
         4},
        {"not a number",
         {"located line 1 center=320;240 rotation=0 offset=nan;240"},
         "Target location outside valid area !",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove("vision_calls.txt");
        targetsJob({{200, 100, 0}, {300, 100, 0}});
        answers(c.answers);
        expectMessages({c.refusal});
        EXPECT_EQ(calls().size(), c.calls);
        EXPECT_TRUE(allOff());
    }
    currentPrefs()->target_location_scale = 0;  // offset = centre: 0 / 0
    targetsJob({{200, 100, 0}});
    answers({"located line 1 center=320;240 rotation=0 offset=320;240"});
    expectMessages({"Target location outside valid area !"});
}

// What the camera output was when a message came up.
struct CameraWhenTold {
    testsupport::RecordingDriver* driver;
    bool on = true;
    static void shown(GtkWidget*, gpointer data) {
        auto* self = static_cast<CameraWhenTold*>(data);
        self->on = self->driver->output(kCameraOutput);
    }
};

TEST_F(VisionLocatePeer, NoTargetsAreToldAfterTheCameraWentOff) {
    auto job = targetsJob({});
    addSquare(*job, 200, 100, 4);       // another tool
    addSquare(*job, 300, 100, 5, 0.9);  // 0.81 mm²
    const point3d line[] = {{0, 0, 0}, {100, 100, 0}};
    job->addPolyline(new Polyline(2, line), 5, 0, 0, 0);  // two points
    CameraWhenTold told{&controller().recordingDriver()};
    const gulong handler =
        g_signal_connect(g_message_dialog, "show", G_CALLBACK(CameraWhenTold::shown), &told);
    expectMessages({"Current Job has no targets - Please check the target's tool number."});
    g_signal_handler_disconnect(g_message_dialog, handler);
    EXPECT_FALSE(told.on);
    EXPECT_TRUE(calls().empty());
    EXPECT_TRUE(allOff());
}

// Autostart with three repetitions: every repetition locates its sheet first, and the job starts
// with the work areas still locked and the vacuum on.
TEST_F(VisionLocatePeer, AutostartInstallsTheRestartHandlerAndStarts) {
    currentPrefs()->target_location_autostart = true;
    currentPrefs()->job_repeat_max = 3;
    targetsJob({{200, 100, 0}});
    answers({answerAt(0, 0)});
    PromptRobot robot({{"message_dialog", PromptAnswer::Ok}});
    on_locate_targets_activate(nullptr, nullptr);
    ASSERT_EQ(robot.transcript().size(), 1u);
    EXPECT_NE(robot.transcript()[0].find("Preparing to execute job copies"), std::string::npos);
    EXPECT_EQ(g_job_restart_handler, on_locate_targets_activate);
    EXPECT_EQ(g_posts, 1);
    EXPECT_FALSE(output(kCameraOutput));
    EXPECT_TRUE(output(kLockOutput));
    EXPECT_TRUE(output(kPumpOutput));
}

TEST_F(VisionLocatePeer, GuardsInOrder) {
    QorControlPrefs& prefs = *currentPrefs();
    prefs.target_location_enabled = false;
    prefs.shared_wa_enabled = true;
    controller().beginWork(controller().running);
    expectMessages({"Optional Vision system not enabled/installed !"});
    prefs.target_location_enabled = true;
    expectMessages({"Controller is running !"});
    controller().endWork(controller().running);
    expectMessages({"Operation disabled with shared-workarea/multi-heads !"});
    prefs.shared_wa_enabled = false;
    setCurrentJob(nullptr);
    expectMessages({"There is no current Job !"});
    auto empty = targetsJob({{200, 100, 0}});
    empty->state = kJobEmpty;
    expectMessages({"There is no current Job !"});
    EXPECT_TRUE(calls().empty());
    EXPECT_TRUE(controller().trace().empty());
}

// The program hiding "Waiting for work area ready." ends nothing: once the area reports ready, the
// target is looked at; the operator's close ends the command before the head moves.
TEST_F(VisionLocatePeer, OnlyTheOperatorsCloseOfTheWorkAreaWaitEndsTheCommand) {
    targetsJob({{200, 100, 0}});
    for (jobexec::NoticeGesture gesture :
         {jobexec::NoticeGesture::OperatorCloses, jobexec::NoticeGesture::ProgramHides}) {
        const bool closed = gesture == jobexec::NoticeGesture::OperatorCloses;
        SCOPED_TRACE(closed ? "the operator's close" : "hidden by the program");
        controller().recordingDriver().setInput(kReadyInput, false);
        answers({answerAt(0, 0)});
        const jobexec::WorkAreaWaitHand hand(gesture, controller().recordingDriver(), kReadyInput);
        on_locate_targets_activate(nullptr, nullptr);
        EXPECT_TRUE(hand.acted());
        EXPECT_EQ(calls().size(), closed ? 0u : 1u) << "the target looked at";
        EXPECT_EQ(traced("headUp") > 0, !closed);
        EXPECT_FALSE(output(kCameraOutput));
    }
}

}  // namespace
