// The page commands under Xvfb on the real main window: a job of three pages, each of one line, with
// the page made current read back from the job's cursor, its cut list, the selection and the live
// status bar.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/pointer_state.h"
#include "app/widget_lookup.h"
#include "dialogs/prompt_windows.h"
#include "tests/commands/command_test_helpers.h"
#include "tests/commands/job_execution_fixture.h"
#include "tests/support/commands/prompt_robot.h"
#include "tests/support/gui/saved_picture.h"
#include "tests/support/gui/statusbar_text.h"

#include <string>
#include <vector>

namespace {

using testsupport::PromptAnswer;
using testsupport::PromptRobot;
using Lines = std::vector<std::string>;

class PageCmdGui : public jobexec::JobExecutionGui {
  protected:
    // Page n (from 1) holds one line across the table at y = 20 n; the first page is current.
    std::shared_ptr<Job> pagedJob(int count) {
        auto job = std::make_shared<Job>();
        for (int n = 1; n <= count; ++n) {
            const point3d points[] = {{10, 20.0 * n, 0}, {120, 20.0 * n, 0}};
            auto* page = new JobPage;
            page->polylines.append(new Polyline(2, points));
            job->pages.append(page);
        }
        job->firstPage();
        job->state = kJobReady;
        setCurrentJob(job);
        return job;
    }
    void goToPage(Job& job, int page) {
        job.firstPage();
        for (int n = 1; n < page; ++n) {
            job.nextPage();
        }
    }
    // The current page as the cursor and the cut list both tell it; 0 when they disagree.
    static int currentPage(const Job& job) {
        const int page = job.pages.index_of(job.pages.currentPage()) + 1;
        const bool cutListIsPage = job.polylines.count == 1 && job.polylines[0]->points[0].y == 20.0 * page;
        return cutListIsPage ? page : 0;
    }
    // Something selected and the job's changed mark clear, so a page change shows in both.
    void prepareMarks(Job& job) {
        g_selection.clear();
        g_selection.append(job.polylines[0]);
        job.changed = false;
    }
    static std::string statusBarText() {
        return testsupport::statusbarText(lookup_widget(g_main_window, "statusbar"));
    }
    // The value prompt's field takes any text (the numeric field would drop letters as they are typed).
    static void acceptAnyValueText(bool any) {
        if (!g_value_dialog) {
            g_value_dialog = create_value_dialog();
        }
        gtk_spin_button_set_numeric(GTK_SPIN_BUTTON(lookup_widget(g_value_dialog, "value_spinbutton")), !any);
    }
    void TearDown() override {
        acceptAnyValueText(false);
        g_selection.clear();
        JobExecutionGui::TearDown();
    }
};

// The integer part of the answer counts; anything outside 1 to 3, a number that is no number too,
// is refused and leaves the page and the selection as they were.
TEST_F(PageCmdGui, GotoMakesTheIntegerPartCurrentOrRefusesAndKeepsThePage) {
    struct Case {
        const char* answer;
        int page;  // 0: refused, the page kept
    } cases[] = {{"2.9", 2}, {"1", 1},   {"3", 3},    {"0.5", 0},
                 {"3.1", 0}, {"nan", 0}, {"1e12", 0}, {"-inf", 0}};
    const std::shared_ptr<Job> job = pagedJob(3);
    acceptAnyValueText(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        goToPage(*job, 3);
        prepareMarks(*job);
        std::vector<testsupport::PromptStep> script = {{"value_dialog", PromptAnswer::Value, c.answer}};
        if (!c.page) {
            script.push_back({"message_dialog", PromptAnswer::Ok});
        }
        PromptRobot robot(script);

        activate("goto_page_nr");

        ASSERT_TRUE(robot.done());
        ASSERT_GE(robot.transcript().size(), 1u);
        EXPECT_EQ(robot.transcript()[0].rfind("value_dialog \"Goto Page Nr ?\"", 0), 0u)
            << robot.transcript()[0];
        if (c.page) {
            EXPECT_EQ(currentPage(*job), c.page);
            EXPECT_EQ(g_selection.count, 0u);
            EXPECT_TRUE(job->changed);
            EXPECT_NE(statusBarText().find("[Page " + std::to_string(c.page) + "/3]"), std::string::npos)
                << statusBarText();
        } else {
            EXPECT_EQ(robot.transcript()[1], stopMessage("Invalid page Nr."));
            EXPECT_EQ(currentPage(*job), 3);
            EXPECT_EQ(g_selection.count, 1u);
            EXPECT_FALSE(job->changed);
        }
    }
}

TEST_F(PageCmdGui, GotoAsksNothingWithoutASecondPage) {
    PromptRobot robot({});
    activate("goto_page_nr");
    pagedJob(1);
    activate("goto_page_nr");
    EXPECT_EQ(robot.transcript(), Lines{});
}

// The pages form a ring; each change empties the selection, marks the job changed and shows the page.
TEST_F(PageCmdGui, NextPreviousAndRewindGoRoundTheRing) {
    struct Case {
        const char* item;
        int from;
        int to;
    } cases[] = {{"next_page", 1, 2},     {"next_page", 3, 1}, {"previous_page", 1, 3},
                 {"previous_page", 3, 2}, {"rewind", 3, 1},    {"rewind", 1, 1}};
    const std::shared_ptr<Job> job = pagedJob(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " from " + std::to_string(c.from));
        goToPage(*job, c.from);
        prepareMarks(*job);

        activate(c.item);

        EXPECT_EQ(currentPage(*job), c.to);
        EXPECT_EQ(g_selection.count, 0u);
        EXPECT_TRUE(job->changed);
        EXPECT_EQ(statusBarText(), " [Page " + std::to_string(c.to) + "/3]");
    }
    activate("rewind");
    activate("next_page");
    EXPECT_TRUE(
        testsupport::savePicture(g_main_window, testsupport::artifactPath("cmd_page_status_bar.png")));
}

// A run walks the cut list that a page change would replace.
TEST_F(PageCmdGui, EveryPageCommandIsRefusedWhileTheControllerRuns) {
    const std::shared_ptr<Job> job = pagedJob(3);
    controller().beginWork(controller().running);
    for (const char* item : {"goto_page_nr", "next_page", "previous_page", "rewind"}) {
        SCOPED_TRACE(item);
        goToPage(*job, 2);
        prepareMarks(*job);
        PromptRobot robot({{"message_dialog", PromptAnswer::Ok}});

        activate(item);

        EXPECT_EQ(robot.transcript(), Lines{stopMessage("Controller is running !")});
        EXPECT_EQ(currentPage(*job), 2);
        EXPECT_EQ(g_selection.count, 1u);
        EXPECT_FALSE(job->changed);
    }
    controller().endWork(controller().running);
}

// Without pages the cut list is the job's own: it stays, only the selection goes.
TEST_F(PageCmdGui, AJobWithoutPagesKeepsItsCutList) {
    const std::shared_ptr<Job> job = squareJob();
    for (const char* item : {"next_page", "previous_page", "rewind"}) {
        SCOPED_TRACE(item);
        g_selection.append(job->polylines[0]);

        activate(item);

        EXPECT_EQ(job->polylines.count, 1u);
        EXPECT_EQ(job->pages.count, 0);
        EXPECT_EQ(g_selection.count, 0u);
    }
    setCurrentJob(nullptr);
    activate("next_page");
    EXPECT_EQ(statusBarText().find("Page"), std::string::npos);
}

}  // namespace
