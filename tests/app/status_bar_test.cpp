// The status bar and the status button of a small main window under Xvfb, read back from the live
// widgets.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/pointer_state.h"
#include "app/status_button.h"
#include "app/status_text.h"
#include "app/view_commands.h"
#include "app/widget_lookup.h"
#include "app/work_area_view.h"
#include "jobs/job.h"
#include "program/cnc_program.h"
#include "tests/app/named_window.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/gui/gui_session.h"
#include "tests/support/gui/statusbar_text.h"
#include "tests/support/program/recording_controller.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace {

// A job with count pages, the one at current (from 0) shown.
std::shared_ptr<Job> pagedJob(int count, int current) {
    // The current page is set after the loop because node_at needs the nodes to exist. It counts
    // from 0 while the status bar counts from 1, so pagedJob(5, 1) is shown as page 2 of 5.
    auto job = std::make_shared<Job>();
    for (int i = 0; i < count; ++i) {
        job->pages.append(new JobPage);
    }
    job->pages.current = job->pages.node_at(current);
    return job;
}

// Puts a window with the three named widgets in place of g_main_window for one test, since the
// functions under test take no window argument and find their widgets by name. The earlier window
// is kept and put back.
class StatusWindow : public testsupport::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        statusbar_ = gtk_statusbar_new();
        button_ = gtk_button_new_with_label(" Status ");
        entry_ = gtk_entry_new();
        window_ = testsupport::namedWindow(
            "main_window",
            {{"statusbar", statusbar_}, {"status_button", button_}, {"percent_entry", entry_}});
        previous_ = g_main_window;
        g_main_window = window_;
    }
    void TearDown() override {
        setCurrentJob(nullptr);
        // The global is restored before the window is destroyed, so it does not point at a dead
        // widget in between.
        g_main_window = previous_;
        gtk_widget_destroy(window_);
    }

    std::string buttonLabel() const {
        // A button made with a label holds a GtkLabel as its only child. The cast relies on that,
        // so a button holding an image or a box would need another way to read it.
        return gtk_label_get_text(GTK_LABEL(gtk_bin_get_child(GTK_BIN(button_))));
    }
    std::string percentText() const { return gtk_entry_get_text(GTK_ENTRY(entry_)); }

    testsupport::ScopedPrefs prefs_;
    GtkWidget* window_ = nullptr;
    GtkWidget* statusbar_ = nullptr;
    GtkWidget* button_ = nullptr;
    GtkWidget* entry_ = nullptr;
    GtkWidget* previous_ = nullptr;
};

using StatusBarGui = StatusWindow;
using StatusButtonGui = StatusWindow;

// The cases fix the order of precedence. Pages are appended to whatever text there is, even none;
// the server address appears only when text and pages are both missing and the password is held;
// otherwise the bar is empty.
TEST_F(StatusBarGui, ShowsThePageTheTextOrTheServer) {
    // Longer than the status line can be: the expected result is the first 1023 characters, so the
    // page suffix that would follow the text is cut off entirely.
    const std::string long_text(2000, 'x');
    struct Case {
        const char* name;
        std::shared_ptr<Job> job;
        const char* text;
        bool password;
        std::string expected;
    } cases[] = {
        {"no text on page 2 of 5", pagedJob(5, 1), nullptr, true, " [Page 2/5]"},
        {"text on a one-page job", pagedJob(1, 0), "Run", false, "Run [Page 1/1]"},
        {"text without pages", std::make_shared<Job>(), "Run", true, "Run"},
        {"no text, no pages, held password", nullptr, nullptr, true, "Connected to server: http://srv"},
        {"no text, no pages, no password", std::make_shared<Job>(), nullptr, false, ""},
        {"long text on a paged job", pagedJob(3, 2), long_text.c_str(), false, long_text.substr(0, 1023)},
    };
    std::strcpy(prefs_->userver_url, "http://srv");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setCurrentJob(c.job);
        prefs_->prod_server_password_given = c.password;
        // An earlier message goes in first, so that the case expecting an empty bar proves the old
        // text was removed and not merely that none was ever shown.
        setStatusText("previous");
        setStatusText(c.text);
        EXPECT_EQ(testsupport::statusbarText(statusbar_), c.expected);
    }
    // Left by the last case, whose page at index 2 is number 3. The page is noted even though the
    // long text pushed its suffix out of the bar.
    EXPECT_EQ(g_shown_page, 3);
}

TEST_F(StatusBarGui, ZoomWindowAsksForTheDrag) {
    g_mouse_mode = 0;
    on_zoom_window_activate(nullptr, nullptr);
    EXPECT_EQ(g_mouse_mode, 1);
    EXPECT_EQ(testsupport::statusbarText(statusbar_), "Zoom Window");
}

TEST_F(StatusBarGui, AMainWindowWithoutStatusbarEndsTheProgram) {
    // A forked child would end on the X connection it shares with this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The null is set in this process as well as in the child. window_ still holds the widget, so
    // TearDown can destroy it and restore the global.
    g_main_window = nullptr;
    EXPECT_EXIT(setStatusText("x"), testing::ExitedWithCode(1), "Cannot find statusbar.");
}

// The block number is padded to four digits and left out when it is 0. The repetition count
// appears for 2 of 3, but not when the maximum is 1 or 0.
TEST_F(StatusButtonGui, LabelsStateBlockAndRepetition) {
    struct Case {
        const char* name;
        int state, block, repeat_n, repeat_max;
        std::string expected;
    } cases[] = {
        {"executing line 120, repetition 2 of 3", kJobExecuting, 120, 2, 3, "N0120 Executing 2/3"},
        {"block 0", kJobExecuting, 0, 2, 1, "Executing"},
        {"done", kJobDone, 7, 0, 0, "N0007 Done"},
    };
    testsupport::RecordingController running;  // an Executing job's run goes on
    running.beginWork(running.running);
    QorControl* previous = g_controller;
    // The controller is a local of this test, so the global has to be put back before the function
    // returns.
    g_controller = &running;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto job = std::make_shared<Job>();
        job->state = c.state;
        // The path names no file, and none is needed: the case only wants a program object whose
        // context can carry the block number.
        job->cnc_program =
            std::make_unique<CncProgram>("/nonexistent/none.cnc", nullptr, false, nullptr, false);
        job->cnc_program->context.block_nr = c.block;
        prefs_->job_repeat_n = c.repeat_n;
        prefs_->job_repeat_max = c.repeat_max;
        setCurrentJob(job);
        updateStatusButton();
        EXPECT_EQ(buttonLabel(), c.expected);
    }
    g_controller = previous;
    // Without a job there is neither state nor block to show, and the label falls back to Empty.
    setCurrentJob(nullptr);
    updateStatusButton();
    EXPECT_EQ(buttonLabel(), "Empty");
}

// The share is cut to two digits. 150 of 100 would be 150% but stops at 99, 5 of 100 is padded to
// 05, and a total of 0 or less or a done length that is not a number gives 00.
TEST_F(StatusButtonGui, ShowsTheDoneShare) {
    struct Case {
        const char* name;
        double done, total;
        const char* expected;
    } cases[] = {
        {"beyond the total", 150, 100, "99%"}, {"total 0", 5, 0, "00%"}, {"five percent", 5, 100, "05%"},
        {"done not a number", NAN, 10, "00%"}, {"half", 0.5, 1, "50%"},  {"total below 0", 5, -10, "00%"},
    };
    auto job = std::make_shared<Job>();
    job->state = kJobExecuting;  // not yet done: at most 99
    setCurrentJob(job);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        job->done_length = c.done;
        job->total_length = c.total;
        updateStatusButton();
        EXPECT_EQ(percentText(), c.expected);
    }
}

// The first update writes both widgets. Text put there by hand afterwards then shows whether a
// later update writes again: it survives as long as the computed value stays the same.
TEST_F(StatusButtonGui, UnchangedValuesAreWrittenOnce) {
    auto job = std::make_shared<Job>();
    job->state = kJobError;  // a run that ended part done
    job->done_length = 5;
    job->total_length = 100;
    setCurrentJob(job);
    updateStatusButton();
    EXPECT_EQ(buttonLabel(), "Error");
    EXPECT_EQ(percentText(), "05%");

    gtk_button_set_label(GTK_BUTTON(button_), "mark");
    gtk_entry_set_text(GTK_ENTRY(entry_), "mark");
    updateStatusButton();
    EXPECT_EQ(buttonLabel(), "mark");
    EXPECT_EQ(percentText(), "mark");

    // From 5 to 6 of 100 only the percentage changes. The entry is rewritten while the button
    // keeps its mark, so the two values are compared separately.
    job->done_length = 6;
    updateStatusButton();
    EXPECT_EQ(buttonLabel(), "mark");
    EXPECT_EQ(percentText(), "06%");
}

}  // namespace
