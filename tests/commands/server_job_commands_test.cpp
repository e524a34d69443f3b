// Downloads from the production server's stand-in into the real main window: what each answer does to
// the current job and what the operator is shown, the typed material, the reload and the queue's
// clearing, the login from the environment and the guards.
#include "app/main_window.h"
#include "app/pointer_state.h"
#include "commands/job_execution_state.h"
#include "program/action_context.h"
#include "tests/commands/server_job_fixture.h"
#include "tests/support/control/work_marks.h"
#include "tests/support/gui/statusbar_text.h"

namespace serverjob {
namespace {

using ServerJobCommandsPeer = ServerJobGui;

// With a rotation applied, its clearing tells the operator.
const std::string kRotationCleared = refusal("Workpiece Rotation Cleared");

// The last three vectors form a quarter turn about Z, with both points at the origin. That is a
// real rotation, so clearing it brings up the message.
void applyRotation() {
    setWorkpieceFrame(std::make_shared<const WorkFrame>(point3d{0, 0, 0}, point3d{0, 0, 0}, point3d{0, 1, 0},
                                                        point3d{-1, 0, 0}, point3d{0, 0, 1}));
}

// Each round first dirties what a new job must reset: the selection, the rotation, the measured
// material and the autostart block. The start is posted only when both the preference and the work
// area allow it.
TEST_F(ServerJobCommandsPeer, ADownloadedJobReplacesTheCurrentOneAndStartsWhenAskedTo) {
    const struct {
        bool autostart, area;
        int posts;
    } cases[] = {{false, true, 0}, {true, false, 0}, {true, true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.autostart) + std::to_string(c.area));
        // Holding the old job keeps its address in use, so the later check that the current job is
        // another one cannot be fooled by a reused address.
        const std::shared_ptr<Job> old = squareJob();
        g_selection.append(old->polylines[0]);
        applyRotation();
        g_material_measured = true;
        g_autostart_blocked = true;
        // Set to zero in each round, so that the count belongs to this download alone.
        jobexec::g_posts = 0;
        currentPrefs()->work_areas_autostart = c.autostart;
        currentPrefs()->workarea_enabled[1] = c.area;
        PromptRobot robot({{"message_dialog", PromptAnswer::Ok}});
        activate("pool_server_jobs");
        // The cleared rotation is the only thing the operator is told, and the one prepared answer
        // serves it.
        EXPECT_EQ(robot.transcript(), Transcript{kRotationCleared});
        const std::shared_ptr<Job> job = currentJob();
        ASSERT_TRUE(job);
        EXPECT_NE(job, old);
        EXPECT_EQ(job->state, kJobReady);
        EXPECT_EQ(job->id, 7);
        EXPECT_TRUE(job->server_job);
        // The material 7 and the workplace CUT 1 come from the fixture's prepared answer and
        // preferences.
        EXPECT_EQ(fileEntryText(), base() + " [material 7@CUT 1]");
        EXPECT_EQ(g_selection.count, 0u);
        EXPECT_FALSE(workpieceFrame());
        EXPECT_FALSE(g_material_measured);
        EXPECT_FALSE(g_autostart_blocked);
        EXPECT_EQ(jobexec::g_posts, c.posts);
        EXPECT_EQ(requests().back().credentials, "user:pass");
    }
    // One request for each of the three rounds, even in the one that starts the job.
    EXPECT_EQ(queries(), Transcript(3, kNextJobQuery));
    EXPECT_EQ(testsupport::statusbarText(lookup_widget(g_main_window, "statusbar")),
              "Connected to server: " + base());
}

// Every answer but a job leaves the current job and the file entry as they were.
TEST_F(ServerJobCommandsPeer, AFailedDownloadKeepsTheCurrentJobAndSaysWhy) {
    // The length is given because the fifth byte is zero: built from the literal alone, the string
    // would end after four bytes.
    const std::string noise("\x89\x01\xff\xfe\x00\x13\x37\x80\x7f\x02", 10);
    // The same 404 is told in three ways: for material 5 as not found, for the next job (-1) as
    // nothing pending, and not at all when a timer asked. An error reported by the server itself
    // is shown even without an operator's request. Only the 401 drops the login.
    const struct {
        const char* what;
        int status;
        std::string body;
        int material;
        bool interactive;
        Transcript shown;
        bool loggedIn;
    } cases[] = {
        {"nothing pending", 204, "", -1, true, {}, true},
        {"a bad login",
         401,
         "",
         -1,
         true,
         {refusal("Login error !"), refusal("Error downloading job: 401 ERROR - INVALID USER/PASSWORD")},
         false},
        {"no such material",
         404,
         "",
         5,
         true,
         {refusal("Error downloading job: 404 ERROR - NOT FOUND")},
         true},
        {"no job pending", 404, "", -1, true, {refusal("There are no jobs pending on server !")}, true},
        {"no job pending, from a timer", 404, "", -1, false, {}, true},
        {"the server's error",
         200,
         cutJob(9, "<error msg='Quota exceeded'/>"),
         -1,
         false,
         {refusal("Server report: Quota exceeded")},
         true},
        {"binary noise", 200, noise, 5, true, {refusal("Error downloading job: ")}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The 401 row ends logged out, so each row gives the password again.
        currentPrefs()->setServerPassword("pass");
        const std::shared_ptr<Job> old = squareJob();
        gtk_entry_set_text(fileEntry(), "local.plt");
        g_material_measured = true;
        answer(c.status, c.body);
        // Two answers are enough for the longest row, the bad login. The other rows use fewer, and
        // only what was shown is compared.
        PromptRobot robot({{"message_dialog", PromptAnswer::Ok}, {"message_dialog", PromptAnswer::Ok}});
        downloadNextJob(c.material, c.interactive);
        EXPECT_EQ(robot.transcript(), c.shown);
        EXPECT_EQ(currentJob(), old);
        EXPECT_EQ(fileEntryText(), "local.plt");
        EXPECT_EQ(loggedIn(), c.loggedIn);
        // Set to true above, the flag stays so only after a 204. Every other answer clears it,
        // even though the job is kept.
        EXPECT_EQ(g_material_measured, c.status == 204) << "only nothing pending skips the end";
    }
    // One request for each row: no failure is tried again.
    EXPECT_EQ(requests().size(), std::size(cases));

    answer(200, cutJob(3));
    // Nobody asked for this download and nothing may be shown, so the robot has no answers.
    PromptRobot robot({});
    downloadNextJob(-1, false);
    EXPECT_EQ(currentJob()->id, 3) << "a download after all of them still works";
}

// A job the server sends with a warning is loaded, and the warning shown for information.
TEST_F(ServerJobCommandsPeer, TheJobsOwnWarningIsShownForInformation) {
    answer(200, cutJob(8, "<warning msg='Material low'/>"));
    PromptRobot robot({{"message_dialog", PromptAnswer::Ok}});
    downloadNextJob(-1, false);
    EXPECT_EQ(robot.transcript(), Transcript{"message_dialog \"Material low\" [info] -> ok"});
    ASSERT_TRUE(currentJob());
    EXPECT_EQ(currentJob()->id, 8);
}

TEST_F(ServerJobCommandsPeer, TheTypedMaterialIsTruncatedAndNoneAsksForTheNextJob) {
    // The fraction is cut off, not rounded: 12.9 asks for material 12. Zero and the negative -3.7
    // name no material and ask for the next job instead.
    const struct {
        const char* typed;
        std::string query;
    } cases[] = {{"12.9", geometryQuery(12)}, {"-3.7", kNextJobQuery}, {"0", kNextJobQuery}};
    for (const auto& c : cases) {
        PromptRobot robot({{"value_dialog", PromptAnswer::Value, c.typed}});
        activate("download_from_server");
        EXPECT_TRUE(robot.done()) << c.typed;
        EXPECT_EQ(requests().back().query, c.query) << c.typed;
    }
    PromptRobot robot({{"value_dialog", PromptAnswer::Cancel}});
    activate("download_from_server");
    EXPECT_TRUE(robot.done());
    // Still the three requests of the loop above.
    EXPECT_EQ(requests().size(), std::size(cases)) << "a cancelled prompt fetches nothing";
}

// The reload asks for the job's geometry, which is no server job of its own: the mark comes along.
TEST_F(ServerJobCommandsPeer, AReloadedServerJobStaysOne) {
    // The single answer is meant for the refusal at the end. The download and the reload before it
    // must show nothing, or the transcript compared there would differ.
    PromptRobot robot({{"message_dialog", PromptAnswer::Ok}});
    on_pool_server_jobs_activate(nullptr, nullptr);
    ASSERT_TRUE(currentJob() && currentJob()->server_job);
    // Keeps the first job alive, so that a different pointer after the reload really means a new
    // job.
    const std::shared_ptr<Job> first = currentJob();
    activate("reload_job_from_server");
    // The 7 in the second query is the id that the first download gave the job.
    EXPECT_EQ(queries(), (Transcript{kNextJobQuery, geometryQuery(7)}));
    ASSERT_TRUE(currentJob());
    EXPECT_NE(currentJob(), first);
    EXPECT_TRUE(currentJob()->server_job);

    squareJob();  // id 0: no server's job
    activate("reload_job_from_server");
    EXPECT_EQ(robot.transcript(), Transcript{refusal("No current server job !")});
    // The refused reload sent nothing; the two are the download and the first reload.
    EXPECT_EQ(requests().size(), 2u);
}

// A server job's queue is cleared on the server; a local job is only discarded (and logged).
TEST_F(ServerJobCommandsPeer, ClearingTheQueueReportsItForAServerJobOnly) {
    // Switched on so that the job log can be read back below.
    currentPrefs()->log_jobs_to_file = true;
    PromptRobot robot({{"message_dialog", PromptAnswer::Ok}});
    downloadNextJob(-1, false);
    activate("clear_server_jobs_queue");
    EXPECT_FALSE(currentJob());
    EXPECT_EQ(queries().back(), "action=clearQueue&workplace=CUT%201&material=7&application=qorcontrol");

    squareJob();
    activate("clear_server_jobs_queue");
    EXPECT_FALSE(currentJob());
    // The download and the clearing of the server job; the local job caused no request.
    EXPECT_EQ(requests().size(), 2u);
    const std::string jobLog = testsupport::readFile(JobEventLog::filePath());
    // Position 0 means the first record opens the log. The search below needs a line break in
    // front, so it can only match a later record.
    EXPECT_EQ(jobLog.find("\"ClearQueue\""), 0u) << jobLog;
    EXPECT_NE(jobLog.find("\n\"ClearQueue\""), std::string::npos) << "both jobs are logged: " << jobLog;

    // Both jobs are gone by now, so the command has nothing to clear and says so.
    activate("clear_server_jobs_queue");
    EXPECT_EQ(robot.transcript(), Transcript{refusal("There is no active job.")});
}

TEST_F(ServerJobCommandsPeer, TheEnvironmentsLoginNeedsNoDialogAndAnEmptyPasswordStaysOut) {
    currentPrefs()->setServerPassword("");
    // Cancels and counts any login dialog, so one that comes up by mistake fails the count at the
    // end instead of blocking the test.
    LoginOperator loginOperator;
    PromptRobot robot({});
    {
        // Both variables are put back at the end of this block. The fixture keeps them unset
        // otherwise, so that a login of the machine's own cannot get in.
        testsupport::ScopedEnv user("QORPROD_USER", "env-user");
        testsupport::ScopedEnv password("QORPROD_PASS", "env-pass");
        downloadNextJob(-1, true);
        EXPECT_TRUE(loggedIn());
        EXPECT_STREQ(currentPrefs()->username, "env-user");
        ASSERT_EQ(requests().size(), 1u);
        EXPECT_EQ(requests()[0].credentials, "env-user:env-pass");
    }
    // Forgets the login that the first half made, so that the second has to look for one again.
    currentPrefs()->setServerPassword("");
    testsupport::ScopedEnv user("QORPROD_USER", "env-user");
    testsupport::ScopedEnv password("QORPROD_PASS", "");
    downloadNextJob(-1, true);
    EXPECT_FALSE(loggedIn());
    // Still the request of the first half: without a login nothing is sent.
    EXPECT_EQ(requests().size(), 1u);
    EXPECT_EQ(loginOperator.shown(), 0);
}

// The running controller is mentioned only to an operator who asked, while the slave head is
// reported even when the call is not interactive. In both cases the current job stays.
TEST_F(ServerJobCommandsPeer, ARunningControllerOrASlaveHeadFetchesNothing) {
    const struct {
        bool running, slave, interactive;
        Transcript shown;
    } cases[] = {
        {true, false, false, {}},
        {true, false, true, {refusal("Controller is running !")}},
        {false, true, false, {refusal("Multi-Head Slave Mode !")}},
    };
    for (const auto& c : cases) {
        const std::shared_ptr<Job> old = squareJob();
        testsupport::markWork(controller(), controller().running, c.running);
        // The row sets both preferences together, so the slave setting is tested only with the
        // shared work area switched on.
        currentPrefs()->shared_wa_enabled = c.slave;
        currentPrefs()->shared_wa_slave = c.slave;
        PromptRobot robot({{"message_dialog", PromptAnswer::Ok}});
        downloadNextJob(-1, c.interactive);
        EXPECT_EQ(robot.transcript(), c.shown);
        EXPECT_EQ(currentJob(), old);
    }
    controller().endWork(controller().running);
    // Checked once for all rows: the guards stop the download before anything is sent.
    EXPECT_TRUE(requests().empty());
}

}  // namespace
}  // namespace serverjob
