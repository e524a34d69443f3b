// The start command from the real main window over the recording controller: the resume of a
// paused run, the restart question, the working-area checks, homing, the table's work areas, the
// start key, the repetitions, and starts refused for bad input.
#include "app/refresh_timer.h"
#include "app/widget_lookup.h"
#include "commands/homing_commands.h"
#include "config/qorcontrol_prefs.h"
#include "tests/commands/drive_prompt_answerer.h"
#include "tests/commands/job_execution_fixture.h"
#include "tests/commands/machine_held_elsewhere.h"
#include "tests/commands/work_area_wait_hand.h"
#include "tests/support/commands/prompt_robot.h"
#include "tests/support/gui/saved_picture.h"
#include "tests/support/temp_dir.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using jobexec::g_posts;
using testsupport::PromptAnswer;
using testsupport::PromptRobot;
using Lines = std::vector<std::string>;

class JobStartGui : public jobexec::JobExecutionGui {
  protected:
    bool traced(const char* call) {
        const auto& trace = controller().trace();
        return std::find(trace.begin(), trace.end(), call) != trace.end();
    }
};

TEST_F(JobStartGui, APausedStartOnlyResumes) {
    auto job = squareJob();
    job->state = kJobExecuting;
    controller().paused = true;
    controller().mustHome = true;  // would home and ask, were this a new start
    GtkWidget* disableTool = lookup_widget(g_main_window, "disable_tool_button");
    gtk_widget_show(disableTool);
    PromptRobot robot({});

    activate("start");

    EXPECT_FALSE(controller().paused);
    EXPECT_TRUE(controller().mustHome);
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(disableTool));
    EXPECT_TRUE(controller().trace().empty());
    EXPECT_EQ(g_posts, 0);
    EXPECT_EQ(robot.transcript(), Lines{});
}

// A program pause that left the drives alone resumes only once the emergency is reset.
TEST_F(JobStartGui, AnEmergencyPauseStaysPausedWhileTheStopIsThere) {
    squareJob()->state = kJobExecuting;
    controller().paused = true;
    controller().pauseDrivesOff = true;
    controller().stopRequested = true;
    PromptRobot robot({{"message_dialog", PromptAnswer::Ok}, {"message_dialog", PromptAnswer::Ok}});

    startCurrentJob();

    EXPECT_EQ(robot.transcript(),
              (Lines{"message_dialog \"To Continue RESET Emergency and CLOSE this Window\" [stop] -> ok",
                     "message_dialog \"Stop Button Activated !\" [stop] -> ok"}));
    EXPECT_TRUE(controller().paused);
    EXPECT_EQ(g_posts, 0);
    controller().pauseDrivesOff = false;
    controller().stopRequested = false;
}

// A finished job starts over without a question; a partly run one asks: yes rewinds, no goes on
// from where it stopped, a close blocks the autostart input and starts nothing.
TEST_F(JobStartGui, TheRestartQuestionByTheJobsState) {
    const std::string question = "question_dialog \"Restart job from the begin ?\" [question] -> ";
    struct Case {
        const char* name;
        int state;
        std::optional<PromptAnswer> answer;
        bool posted;
        bool doneMarkKept;
        bool blocked;
    } cases[] = {
        {"finished", kJobDone, std::nullopt, true, false, false},
        {"partly run, yes", kJobExecuting, PromptAnswer::Yes, true, false, false},
        {"partly run, no", kJobError, PromptAnswer::No, true, true, false},
        {"partly run, closed", kJobExecuting, PromptAnswer::Close, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto job = drawingJob({{{10, 10, 0}, {20, 10, 0}}, {{30, 10, 0}, {40, 10, 0}}});
        job->markDone(*job->polylines[0]);
        job->state = c.state;
        g_autostart_blocked = !c.blocked;  // a start that passes the question clears it
        g_posts = 0;
        std::vector<testsupport::PromptStep> script;
        if (c.answer) {
            script.push_back({"question_dialog", *c.answer});
        }
        PromptRobot robot(script);

        startCurrentJob();

        EXPECT_EQ(robot.transcript().size(), script.size());
        EXPECT_TRUE(robot.done());
        EXPECT_EQ(g_posts, c.posted ? 1 : 0);
        EXPECT_EQ(bool(job->polylines[0]->done), c.doneMarkKept);
        EXPECT_EQ(g_autostart_blocked, c.blocked);
        EXPECT_FALSE(g_start_in_progress);
    }
}

// A program job is read again before a run from its beginning, never when it goes on from where
// it stopped: the file changed on disk shows which.
TEST_F(JobStartGui, TheProgramReloadOnlyForARunFromTheBeginning) {
    currentPrefs()->auto_reload_cnc_jobs = true;
    currentPrefs()->auto_cnc_tool_management = false;  // G-code loads as a program
    const std::string path = harness_.folder() + "/reload.cnc";
    struct Case {
        const char* name;
        int state;
        std::optional<PromptAnswer> answer;
        double endX;
    } cases[] = {
        {"ready", kJobReady, std::nullopt, 30},
        {"partly run, yes", kJobError, PromptAnswer::Yes, 30},
        {"partly run, no", kJobError, PromptAnswer::No, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(testsupport::writeFile(path, "G0 X10 Y10\nG1 X20 Y10 F1000\nM30\n"));
        std::shared_ptr<Job> job = Job::fromFile(path.c_str());
        ASSERT_TRUE(job->cnc_program);
        setCurrentJob(job);
        job->state = c.state;
        ASSERT_TRUE(testsupport::writeFile(path, "G0 X10 Y10\nG1 X30 Y10 F1000\nM30\n"));
        std::vector<testsupport::PromptStep> script;
        if (c.answer) {
            script.push_back({"question_dialog", *c.answer});
        }
        PromptRobot robot(script);

        startCurrentJob();

        EXPECT_TRUE(robot.done());
        point3d low, high;
        job->boundingBox(low, high);
        EXPECT_EQ(high.x, c.endX);
    }
}

// The limits (0..1500, 0..1000, Z 0..0) with the 0.001 mm tolerance; the Z sides are named whenever
// another side is out, and only Z out passes when Z may leave the area.
TEST_F(JobStartGui, TheBoxAgainstTheMachineLimits) {
    struct Case {
        const char* name;
        point3d low, high;
        bool allowZOut;
        const char* sides;  // nullptr: no question
    } cases[] = {
        {"0.0005 mm out", {-0.0005, 10, 0}, {1500.0005, 20, 0}, false, nullptr},
        {"0.002 mm out", {10, 10, 0}, {1500.002, 20, 0}, false, "+X"},
        {"Z out, allowed", {10, 10, -5}, {20, 20, 0}, true, nullptr},
        {"Z out", {10, 10, -5}, {20, 20, 0}, false, "-Z"},
        {"X and Z out, Z allowed", {-1, 10, -5}, {20, 20, 0}, true, "-X-Z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        currentPrefs()->tool_warea_allow_zout = c.allowZOut;
        drawingJob({{c.low, c.high}});
        g_posts = 0;
        std::vector<testsupport::PromptStep> script;
        if (c.sides) {
            script.push_back({"question_dialog", PromptAnswer::No});
        }
        PromptRobot robot(script);

        startCurrentJob();

        EXPECT_EQ(g_posts, c.sides ? 0 : 1);
        EXPECT_EQ(robot.transcript(),
                  c.sides ? Lines{"question_dialog \"Job Outside Working Area [" + std::string(c.sides) +
                                  "]. Continue execution ?\" [question] -> no"}
                          : Lines{});
    }
}

TEST_F(JobStartGui, YesToTheOutsideQuestionStartsAndItsPictureIsSaved) {
    drawingJob({{{10, 10, 0}, {1600, 20, 0}}});
    struct Shot {
        std::string path = testsupport::artifactPath("cmd_job_outside_area.png");
        bool seen = false;
        bool saved = false;
    } shot;
    // Saved while the question is up, a round after it came, once drawn; the robot answers later.
    const guint saver = g_timeout_add(
        5,
        [](gpointer data) -> gboolean {
            auto* picture = static_cast<Shot*>(data);
            if (picture->saved || !g_question_dialog || !GTK_WIDGET_MAPPED(g_question_dialog)) {
                return TRUE;
            }
            if (picture->seen) {
                EXPECT_TRUE(testsupport::savePicture(g_question_dialog, picture->path));
                picture->saved = true;
            }
            picture->seen = true;
            return TRUE;
        },
        &shot);
    PromptRobot robot({{"question_dialog", PromptAnswer::Yes}});

    startCurrentJob();

    g_source_remove(saver);
    EXPECT_TRUE(robot.done());
    EXPECT_EQ(g_posts, 1);
    EXPECT_TRUE(shot.saved);
}

TEST_F(JobStartGui, ALineOfTool2OutsideItsAreaIsRefused) {
    currentPrefs()->tools_share_warea = false;
    drawingJob({{{10, 10, 0}, {100, 20, 0}}}, 2);
    controller().tools[2].offset = {1450, 0, 0};  // the job's box passes, the line on its head does not
    PromptRobot robot({{"message_dialog", PromptAnswer::Ok}});

    startCurrentJob();

    EXPECT_EQ(robot.transcript(),
              Lines{"message_dialog \"ERROR: Tool 2 has lines outside working area!\" [stop] -> ok"});
    EXPECT_EQ(g_posts, 0);
}

TEST_F(JobStartGui, HomingForcedByTheEnvironmentHomesAReferencedController) {
    testsupport::ScopedEnv forced("QORCONTROL_DISABLE_HOMING", "2");
    testsupport::ScopedEnv autoHome("QORCONTROL_AUTO_HOME", "1");
    squareJob();
    testsupport::DrivePromptAnswerer answerer(true);

    startCurrentJob();

    EXPECT_TRUE(traced("homeAll"));
    EXPECT_EQ(answerer.seen(), Lines{});
    EXPECT_EQ(g_posts, 1);
}

// The table's work area under the job never reports ready: the operator's close of the waiting
// message ends the start; a forced start skips the wait once.
TEST_F(JobStartGui, WorkAreasNeverReadyAndTheForcedStart) {
    WorkArea& area = controller().workAreas[0];
    area.enabled = true;
    area.readyInput = 7;
    area.readyInputState = true;
    area.lowerLeft = {0, 0, 0};
    area.upperRight = {1500, 1000, 0};
    squareJob();
    {
        PromptRobot robot({{"message_dialog", PromptAnswer::Close}});
        startCurrentJob();
        EXPECT_EQ(robot.transcript(),
                  Lines{"message_dialog \"Waiting for work area ready.\" [info] -> close"});
        EXPECT_EQ(g_posts, 0);
    }
    PromptRobot robot({});
    activate("forced_start");
    EXPECT_EQ(g_posts, 1);
    EXPECT_FALSE(g_forced_start);
}

// The start waits for the table's work area: the program hiding "Waiting for work area ready." ends
// nothing, the job starts once the area reports ready; only the operator's close ends the start.
TEST_F(JobStartGui, OnlyTheOperatorsCloseOfTheWorkAreaWaitEndsTheStart) {
    constexpr unsigned kReadyInput = 7;
    WorkArea& area = controller().workAreas[0];
    area.enabled = true;
    area.readyInput = int(kReadyInput);
    area.readyInputState = true;
    area.lowerLeft = {0, 0, 0};
    area.upperRight = {1500, 1000, 0};
    squareJob();
    for (jobexec::NoticeGesture gesture :
         {jobexec::NoticeGesture::OperatorCloses, jobexec::NoticeGesture::ProgramHides}) {
        const bool closed = gesture == jobexec::NoticeGesture::OperatorCloses;
        SCOPED_TRACE(closed ? "the operator's close" : "hidden by the program");
        controller().recordingDriver().setInput(kReadyInput, false);
        g_posts = 0;
        const jobexec::WorkAreaWaitHand hand(gesture, controller().recordingDriver(), kReadyInput);
        startCurrentJob();
        EXPECT_TRUE(hand.acted());
        EXPECT_EQ(g_posts, closed ? 0 : 1) << "the job started";
    }
}

// A head on a shared table starts only once the master has both areas; until then it registers
// where it stands (the fake master of the shared-area client's tests answers the count).
TEST_F(JobStartGui, ASharedTableStartsOnlyWithBothAreasRegistered) {
    jobexec::FakeMasterHead master;
    ASSERT_TRUE(master.started());
    currentPrefs()->shared_wa_enabled = true;
    squareJob();
    for (const int registered : {1, 2}) {
        SCOPED_TRACE(registered);
        ASSERT_TRUE(
            master.answer("getNRegisteredSharedWorkingAreas OK: " + std::to_string(registered) + "\n"));
        g_posts = 0;
        std::vector<testsupport::PromptStep> steps;
        if (registered == 1) {
            steps = {{"message_dialog", PromptAnswer::Ok}, {"message_dialog", PromptAnswer::Ok}};
        }
        PromptRobot robot(steps);

        startCurrentJob();

        EXPECT_EQ(g_posts, registered == 2 ? 1 : 0);
        EXPECT_TRUE(robot.done());
        if (registered == 1) {
            ASSERT_FALSE(robot.transcript().empty());
            EXPECT_EQ(robot.transcript()[0],
                      "message_dialog \"Cannot start until all shared workareas are defined\" [stop] -> ok");
        }
    }
}

// The worker waits for the key until the test presses it; with stop the key wait ends in an
// emergency stop, which ends the start.
class StartKeyController : public testsupport::RecordingController {
  public:
    bool waitStartButton() override {
        while (!keyPressed) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (stopInstead) {
            emergencyStop();
            return false;
        }
        return true;
    }
    std::atomic<bool> keyPressed{false};
    bool stopInstead = false;
};

// The key comes once the notice is up; the notice is only read, since closing it would stop the wait.
// The operator answers what follows it.
struct StartKeyWatch {
    StartKeyController* keyed;
    std::vector<testsupport::PromptStep> afterNotice;
    std::string notice;
    std::unique_ptr<PromptRobot> robot;
};

void pressKeyUnderNotice(StartKeyWatch* watch) {
    if (watch->notice.empty()) {
        watch->notice = gtk_label_get_text(GTK_LABEL(lookup_widget(g_message_dialog, "info_label")));
    }
    watch->keyed->keyPressed = true;
}

void answerAfterNotice(StartKeyWatch* watch) {
    if (!watch->robot) {
        watch->robot = std::make_unique<PromptRobot>(watch->afterNotice);
    }
}

TEST_F(JobStartGui, TheStartKeyAndAStopDuringItsWait) {
    QorControl* const recording = g_controller;
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped" : "pressed");
        StartKeyController keyed;
        keyed.mustHome = false;
        keyed.stopInstead = stop;
        g_controller = &keyed;
        currentPrefs()->start_input = 3;
        currentPrefs()->wait_for_start_input = true;
        StartKeyWatch watch{&keyed, {}, {}, nullptr};
        if (stop) {
            watch.afterNotice.push_back({"message_dialog", PromptAnswer::Ok});
        }
        const gulong shown =
            g_signal_connect_swapped(g_message_dialog, "show", G_CALLBACK(pressKeyUnderNotice), &watch);
        const gulong hidden =
            g_signal_connect_swapped(g_message_dialog, "hide", G_CALLBACK(answerAfterNotice), &watch);
        squareJob();
        g_posts = 0;

        startCurrentJob();

        testsupport::joinLastWorker();
        g_signal_handler_disconnect(g_message_dialog, shown);
        g_signal_handler_disconnect(g_message_dialog, hidden);
        g_controller = recording;
        EXPECT_EQ(watch.notice, "Please press the start key.");
        ASSERT_TRUE(watch.robot) << "the notice went";
        EXPECT_TRUE(watch.robot->done());
        EXPECT_EQ(g_posts, stop ? 0 : 1);
    }
}

TEST_F(JobStartGui, TheCopiesAreAnnouncedOnceAndTheStartBecomesTheRepeatHandler) {
    currentPrefs()->job_repeat_max = 3;
    currentPrefs()->job_repeat_n = 2;
    squareJob();
    {
        PromptRobot robot({{"message_dialog", PromptAnswer::Ok}});
        startCurrentJob();
        EXPECT_EQ(robot.transcript(),
                  Lines{"message_dialog \"Preparing to execute job copies 2 to 3.\" [info] -> ok"});
    }
    EXPECT_EQ(g_job_restart_handler, &on_start_activate);
    g_repetition_restart = true;  // the refresh's next repetition
    PromptRobot robot({});
    startCurrentJob();
    EXPECT_FALSE(g_repetition_restart);
    EXPECT_EQ(g_posts, 2);
}

TEST_F(JobStartGui, NoJobAnEmptyJobAndAFailedPost) {
    {
        PromptRobot silent({});
        startCurrentJob();
        setCurrentJob(std::make_shared<Job>());
        startCurrentJob();
        EXPECT_EQ(g_posts, 0);
    }

    auto job = squareJob();
    jobexec::g_post_succeeds = false;
    PromptRobot robot({{"message_dialog", PromptAnswer::Ok}});
    activate("simulation_start_without_tools");
    EXPECT_EQ(robot.transcript(),
              Lines{"message_dialog \"Error: Cannot start controller thread.\" [stop] -> ok"});
    EXPECT_EQ(currentJob(), job);
    EXPECT_EQ(job->state, kJobReady);
    EXPECT_FALSE(controller().toolOutputsInhibited);
    EXPECT_FALSE(g_start_in_progress);
}

// The real worker: the job runs on the recording controller and ends done.
TEST_F(JobStartGui, APostedStartRunsTheJob) {
    installJobRunPoster(nullptr);
    auto job = squareJob();
    PromptRobot robot({});
    startCurrentJob();
    testsupport::joinLastWorker();
    EXPECT_EQ(job->state, kJobDone);
    EXPECT_FALSE(controller().running);
}

// A client's command takes the machine between the start's look at the holds and its worker's start.
std::optional<windowtest::HeldElsewhere> g_taken_before_the_worker;

bool postOnceTheMachineIsTaken(ThreadEntry entry, void* argument, bool detached, unsigned* runsBefore) {
    g_taken_before_the_worker.emplace();
    return postWindowWorker(entry, argument, detached, runsBefore);
}

// The run's worker finds the machine another's: nothing of the job runs, and the refresh that sees the
// run's end tells the operator, since the start does not wait for its worker.
TEST_F(JobStartGui, AWorkerThatFindsTheMachineAnothersIsTold) {
    installJobRunPoster(postOnceTheMachineIsTaken);
    auto job = squareJob();
    {
        PromptRobot robot({});
        startCurrentJob();
        testsupport::joinLastWorker();
    }
    ASSERT_TRUE(g_taken_before_the_worker && g_taken_before_the_worker->held());
    onRefreshTimer(nullptr);
    g_taken_before_the_worker.reset();
    EXPECT_FALSE(controller().running);
    EXPECT_NE(job->state, kJobDone);
    ASSERT_TRUE(g_message_dialog && GTK_WIDGET_VISIBLE(g_message_dialog)) << "the operator was told nothing";
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(lookup_widget(g_message_dialog, "info_label"))),
                 "Controller is running !");
}

}  // namespace
