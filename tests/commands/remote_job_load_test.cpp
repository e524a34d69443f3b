// The job loading and start commands of a remote client over the real main window: loads that answer
// once the GUI has loaded, production-server jobs fetched from the stand-in, the start answered in one
// line, and a client waiting on a login while the GTK thread goes on drawing.
#include "app/work_area_view.h"
#include "control/controller.h"
#include "tests/commands/gui_inspect_fixture.h"
#include "tests/commands/server_job_fixture.h"
#include "tests/support/gui/message_clicker.h"

#include <cstdio>

namespace {

class RemoteJobLoadGui : public serverjob::ServerJobGui {
  protected:
    void SetUp() override {
        ServerJobGui::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        remote_ = std::make_unique<remotegui::RemoteSession>();
        ASSERT_TRUE(remote_->loggedIn());
    }
    void TearDown() override {
        remote_.reset();
        ServerJobGui::TearDown();
    }

    std::string ask(const std::string& line) { return remote_->ask(line); }
    static size_t lines() {
        const std::shared_ptr<Job> job = currentJob();
        return job ? job->polylines.count : 0;
    }

    std::unique_ptr<remotegui::RemoteSession> remote_;
};

TEST_F(RemoteJobLoadGui, OpenJobFileAnswersOnceTheGuiHasLoaded) {
    const std::string square = rectanglePlot("square.plt", 10, 10, 20, 20);
    testsupport::MessageClicker clicker;  // whatever the loader tells the operator
    const struct {
        std::string line;
        std::string reply;
        std::string entry;  // the file the loader was given
    } cases[] = {
        {"openJobFile " + square, "OK: Open", square},
        // The name ends at the first separator.
        {"openJobFile " + square + ",ignored.plt", "OK: Open", square},
        {"openJobFile " + file("missing.plt"), "ERROR: Failed", file("missing.plt")},
        {"openJobFile", "ERROR: No filename", ""},
    };
    for (const auto& c : cases) {
        gtk_entry_set_text(fileEntry(), "");
        EXPECT_EQ(ask(c.line), c.reply) << c.line;
        EXPECT_EQ(fileEntryText(), c.entry) << c.line;
    }
}

TEST_F(RemoteJobLoadGui, DashIsTheCurrentJobsFileAndOtherwiseAName) {
    const std::string path = rectanglePlot("part.plt", 10, 10, 20, 20);
    ASSERT_EQ(ask("openJobFile " + path), "OK: Open");
    EXPECT_EQ(lines(), 1u);
    // The file changes on disk; "-" loads it again.
    writeFile("part.plt", "IN;SP1;PU0,0;PD400,0;PU;PU0,800;PD400,800;PU;SP;\n");
    EXPECT_EQ(ask("openJobFile -"), "OK: Open");
    EXPECT_EQ(lines(), 2u);
    EXPECT_EQ(fileEntryText(), path);

    setCurrentJob(nullptr);
    testsupport::MessageClicker clicker;
    EXPECT_EQ(ask("openJobFile -"), "ERROR: Failed");
    EXPECT_EQ(fileEntryText(), "-");
}

TEST_F(RemoteJobLoadGui, DownloadServerJobFetchesWithoutANumberOrWithAWord) {
    const struct {
        std::string line;
        std::string query;
        bool queued;  // a queued job carries the server job's mark, a material's geometry not
    } cases[] = {
        {"downloadServerJob", kNextJobQuery, true},
        {"downloadServerJob NEXTJOB", kNextJobQuery, true},
        {"downloadServerJob 0", kNextJobQuery, true},
        {"downloadServerJob 12", geometryQuery(12), false},
    };
    for (const auto& c : cases) {
        setCurrentJob(nullptr);
        EXPECT_EQ(ask(c.line), "OK: Download") << c.line;
        EXPECT_EQ(queries().back(), c.query) << c.line;
        ASSERT_TRUE(currentJob());
        EXPECT_EQ(currentJob()->server_job, c.queued) << c.line;
    }
    // Nothing to fetch (the operator is told, and answers).
    answer(404);
    setCurrentJob(nullptr);
    testsupport::MessageClicker clicker;
    EXPECT_EQ(ask("downloadServerJob"), "ERROR: Failed");
}

TEST_F(RemoteJobLoadGui, StartJobAnswersOneLine) {
    // Running, refused by the row's check, and by the command's own for the lock's holder.
    squareJob();
    controller().beginWork(controller().running);
    EXPECT_EQ(ask("startJob"), "ERROR: Controller is running");
    controller().endWork(controller().running);
    EXPECT_EQ(ask("lock"), "OK: Controller locked");
    controller().beginWork(controller().running);
    EXPECT_EQ(ask("startJob"), "ERROR: Controller is running");
    controller().endWork(controller().running);
    EXPECT_EQ(ask("unlock"), "OK: Controller unlocked");
    EXPECT_EQ(jobexec::g_posts, 0);

    setCurrentJob(nullptr);
    EXPECT_EQ(ask("startJob"), "ERROR: No Job");

    squareJob();
    EXPECT_EQ(ask("startJob"), "OK: Start Job");
    EXPECT_TRUE(testsupport::pumpUntil([] { return jobexec::g_posts == 1; }));
    // The next command's reply is the next line: nothing more came for the start.
    EXPECT_EQ(ask("getJobName"), "OK: Job = ''");
    EXPECT_TRUE(remote_->client().nothingPending());
}

// The reply waits for the operator at the login dialog; meanwhile the main window still redraws.
TEST_F(RemoteJobLoadGui, AWaitingClientLeavesTheGtkThreadDrawing) {
    currentPrefs()->setServerPassword("");
    currentPrefs()->prod_server_password_given = false;
    int exposes = 0;
    const gulong counter = g_signal_connect(g_main_window, "expose-event",
                                            G_CALLBACK(+[](GtkWidget*, GdkEventExpose*, gpointer data) {
                                                ++*static_cast<int*>(data);
                                                return FALSE;
                                            }),
                                            &exposes);
    int exposesWhileWaiting = 0;
    serverjob::LoginOperator login([&](GtkWidget*) {
        const int before = exposes;
        gtk_widget_queue_draw(g_main_window);
        EXPECT_TRUE(testsupport::pumpUntil([&] { return exposes > before; }));
        exposesWhileWaiting = exposes - before;
        serverjob::LoginOperator::cancel(nullptr);
    });
    setCurrentJob(nullptr);
    EXPECT_EQ(ask("downloadServerJob NEXTJOB"), "ERROR: Failed");
    EXPECT_EQ(login.shown(), 1);
    EXPECT_GT(exposesWhileWaiting, 0);
    g_signal_handler_disconnect(g_main_window, counter);
}

TEST_F(RemoteJobLoadGui, DumpCncActionsOnlyOfAProgram) {
    currentPrefs()->auto_cnc_tool_management = false;
    squareJob();
    EXPECT_EQ(ask("dumpCNCActions"), "ERROR: No CNC Job present");
    const std::string program = writeFile("prog.cnc", "%\nG0 X10 Y10\nG1 X20 F1000\nM30\n");
    ASSERT_EQ(ask("openJobFile " + program), "OK: Open");
    EXPECT_EQ(ask("dumpCNCActions"), "OK: Check std-err output window");
}

}  // namespace
