// The roll feed command under Xvfb on the real main window: its guards in order, the feed on the
// recording controller through the real worker (its trace is what Job::feedNextPage makes of the
// same job by hand), the new empty job without a loaded one, the message by layout, and the re-entry
// mark cleared on every way out.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/layout_mode.h"
#include "app/widget_lookup.h"
#include "commands/roll_feed_command.h"
#include "config/qorcontrol_prefs.h"
#include "dialogs/dialog_registry.h"
#include "tests/commands/command_test_helpers.h"
#include "tests/commands/job_execution_fixture.h"
#include "tests/support/commands/prompt_robot.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using testsupport::PromptAnswer;
using testsupport::PromptRobot;
using testsupport::PromptStep;
using Lines = std::vector<std::string>;

// Fixture for the command's rows: they share the recording controller, the current job, the
// message window and the re-entry mark, so SetUp brings each test to an enabled roll option with
// no job, and TearDown undoes the globals a test may have changed.
class RollPageCmdGui : public jobexec::JobExecutionGui {
  protected:
    void SetUp() override {
        JobExecutionGui::SetUp();
        currentPrefs()->enable_roll_control = true;
        setCurrentJob(nullptr);
        // Blanks the label before the command runs, so messageText() afterwards reads only what
        // the command wrote; the minimal layout's row relies on finding it still empty.
        showMessage("", true, false, false);
        hideMessage();
    }
    // The poster, the layout and the mark are globals that outlive the fixture: a failing poster
    // or a mark left set would make the next test's feed fail or be refused.
    void TearDown() override {
        installRollFeedPoster(nullptr);
        g_layout_mode = 1;
        g_roll_feed_in_progress = false;
        JobExecutionGui::TearDown();
    }
    // Reads the label itself, so the text can be checked after the window is hidden again.
    static std::string messageText() {
        return gtk_label_get_text(GTK_LABEL(lookup_widget(g_message_dialog, "info_label")));
    }
    // What feeding the job by hand makes the recording controller do.
    static Lines feedTrace(Job& job) {
        // A controller of its own keeps the fixture's trace empty until the command runs.
        testsupport::RecordingController fed;
        fed.mustHome = false;
        job.feedNextPage(fed, true);
        return fed.trace();
    }
};

// Builds a new job on each call, so the one fed by hand and the one given to the command start
// equal and share no pages.
std::shared_ptr<Job> onePageJob() {
    auto job = std::make_shared<Job>();
    const point3d points[] = {{0, 10, 0}, {10, 200, 0}};
    auto* page = new JobPage;
    page->origin = {0, 50, 0};
    page->polylines.append(new Polyline(2, points));
    job->pages.append(page);
    job->firstPage();
    job->state = kJobReady;
    return job;
}

// Each refusal feeds nothing and leaves the mark as it found it.
TEST_F(RollPageCmdGui, TheGuardsInTheirOrder) {
    // Rows show the order by arranging a later guard's condition too: with the option off and the
    // controller running, only the option's message may appear.
    struct Case {
        const char* name;
        std::function<void(testsupport::RecordingController&)> arrange;
        std::vector<PromptStep> script;
        Lines transcript;
    } cases[] = {
        {"no roll option",
         [](testsupport::RecordingController& c) {
             currentPrefs()->enable_roll_control = false;
             c.beginWork(c.running);
         },
         {{"message_dialog", PromptAnswer::Ok}},
         {stopMessage("Automatic Material Roll Not Enabled !")}},
        {"running",
         [](testsupport::RecordingController& c) {
             c.beginWork(c.running);
             // The mark is set as well, yet the running message is expected: that check comes
             // before the silent one.
             g_roll_feed_in_progress = true;
         },
         {{"message_dialog", PromptAnswer::Ok}},
         {stopMessage("Controller is running !")}},
        {"a feed under way",
         [](testsupport::RecordingController& c) {
             // This refusal is silent: the script is empty, and the homing question that mustHome
             // would raise must not come up.
             g_roll_feed_in_progress = true;
             c.mustHome = true;
         },
         {},
         {}},
        {"homing declined",
         [](testsupport::RecordingController& c) { c.mustHome = true; },
         {{"question_dialog", PromptAnswer::No}},
         {"question_dialog \"Controller must return to origin before proceeding.\" [question] -> no"}},
        {"not ready",
         [](testsupport::RecordingController& c) { c.stopRequested = true; },
         {{"message_dialog", PromptAnswer::Ok}, {"message_dialog", PromptAnswer::Ok}},
         {stopMessage("Stop Button Activated !"), stopMessage("Stop Button Activated !")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The mark is read after arrange, so it is true for the two rows that set it and false for
        // the others; a refusal must neither clear another feed's mark nor leave its own.
        const bool markBefore = [&] {
            c.arrange(controller());
            return g_roll_feed_in_progress;
        }();
        PromptRobot robot(c.script);

        activate("feed_roll_page");

        EXPECT_EQ(robot.transcript(), c.transcript);
        EXPECT_TRUE(controller().trace().empty());
        // A refused command must not have created the empty job either.
        EXPECT_FALSE(currentJob());
        EXPECT_EQ(g_roll_feed_in_progress, markBefore);
        // All rows run in one fixture, so every condition a row may have arranged is undone here.
        currentPrefs()->enable_roll_control = true;
        controller().endWork(controller().running);
        controller().mustHome = false;
        controller().stopRequested = false;
        g_roll_feed_in_progress = false;
    }
}

TEST_F(RollPageCmdGui, WithoutAJobTheFeedRunsOnANewEmptyJobThatStaysCurrent) {
    Job byHand;
    const Lines expected = feedTrace(byHand);
    // Without this, two empty traces would compare equal and the test would pass with nothing fed.
    ASSERT_FALSE(expected.empty());

    activate("feed_roll_page");

    EXPECT_EQ(controller().trace(), expected);
    const std::shared_ptr<Job> job = currentJob();
    ASSERT_TRUE(job);
    EXPECT_EQ(job->pages.count, 0);
    EXPECT_EQ(job->polylines.count, 0u);
    EXPECT_FALSE(g_roll_feed_in_progress);
    EXPECT_FALSE(controller().running);
    // The text outlasts the window: the message was shown for the feed and is hidden by the time
    // the command returns.
    EXPECT_EQ(messageText(), "Feeding Roll Page");
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(g_message_dialog));
}

// One page is fed by hand through the worker; the page stays where it was placed.
TEST_F(RollPageCmdGui, APagedJobIsFedOnePageAndThePageStays) {
    // The expected trace comes from a separate job, leaving the command's own untouched.
    const Lines expected = feedTrace(*onePageJob());
    const std::shared_ptr<Job> job = onePageJob();
    setCurrentJob(job);
    g_layout_mode = 0;

    activate("feed_roll_page");

    EXPECT_EQ(controller().trace(), expected);
    EXPECT_EQ(job->pages.count, 1);
    EXPECT_EQ(job->pages.currentPage()->origin.y, 50);
    EXPECT_FALSE(g_roll_feed_in_progress);
    EXPECT_EQ(messageText(), "") << "the minimal layout shows no message";
}

TEST_F(RollPageCmdGui, AFailedPostIsToldAndClearsTheMark) {
    // This poster reports failure and never calls the thread entry, so the mark cannot be cleared
    // by the worker: the command has to do it.
    installRollFeedPoster([](ThreadEntry, void*, bool, unsigned*) { return false; });
    PromptRobot robot({{"message_dialog", PromptAnswer::Ok}});

    activate("feed_roll_page");

    EXPECT_EQ(robot.transcript(), Lines{stopMessage("Error: Cannot start feed roll page thread.")});
    EXPECT_TRUE(controller().trace().empty());
    EXPECT_FALSE(g_roll_feed_in_progress);
}

}  // namespace
