// The job execution commands' tests: the real main window under Xvfb, the recording controller as
// g_controller (referenced, idle), a small drawing job as the current job, and the start's post of
// the job-run worker counted instead of run unless a test asks for the real one.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/main_toolbars.h"
#include "app/main_window.h"
#include "app/message_window.h"
#include "app/pixmaps.h"
#include "app/widget_lookup.h"
#include "app/work_area_view.h"
#include "commands/job_execution.h"
#include "commands/job_execution_state.h"
#include "dialogs/dialog_registry.h"
#include "jobs/job.h"
#include "jobs/polyline.h"
#include "remote/remote_shared_area_client.h"
#include "tests/support/commands/command_harness.h"
#include "tests/support/control/scoped_log.h"
#include "tests/support/dialogs/dialog_dump.h"
#include "tests/support/gui/gui_session.h"
#include "tests/support/python_peer.h"
#include "tests/support/temp_dir.h"

#include <initializer_list>
#include <memory>
#include <string>

namespace jobexec {

inline int g_posts = 0;
inline bool g_post_succeeds = true;

inline bool countPost(ThreadEntry, void*, bool, unsigned*) {
    ++g_posts;
    return g_post_succeeds;
}

// The shared-area client's fake master (tests/remote/fake_master.py) answering from a script, and
// this head's client of it, installed as both shared-area clients while it lives.
class FakeMasterHead {
  public:
    FakeMasterHead() : master_("tests/remote/fake_master.py", {script_, log_, "60", "0"}) {
        RemoteSharedAreaSettings settings;
        settings.host = "127.0.0.1";
        settings.port = master_.port().empty() ? 0 : std::stoi(master_.port());
        settings.user = "user1";
        settings.password = "secret1";
        client_ = std::make_unique<RemoteSharedAreaClient>(settings);
        g_remote_shared_area_client = client_.get();
        g_shared_area_client = client_.get();
    }
    ~FakeMasterHead() {
        g_remote_shared_area_client = nullptr;
        g_shared_area_client = nullptr;
    }
    FakeMasterHead(const FakeMasterHead&) = delete;
    FakeMasterHead& operator=(const FakeMasterHead&) = delete;

    bool started() const { return !master_.port().empty(); }
    bool answer(const std::string& script) { return testsupport::writeFile(script_, script); }
    std::string log() const { return testsupport::readFile(log_); }

  private:
    testsupport::TempDir dir_;
    std::string script_ = dir_.file("script.txt");
    std::string log_ = dir_.file("log.txt");
    bool written_ = testsupport::writeFile(script_, "");
    testsupport::PythonPeer master_;
    std::unique_ptr<RemoteSharedAreaClient> client_;
};

class JobExecutionGui : public testsupport::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        add_pixmap_directory(QOR_PIXMAPS_DIR);
        g_main_window = create_main_window();
        createMainToolbars(g_main_window);
        ASSERT_TRUE(testsupport::showAsBuilt(g_main_window));
        showMessage("", true, false, false);
        hideMessage();
        controller().mustHome = false;
        g_posts = 0;
        g_post_succeeds = true;
        installJobRunPoster(countPost);
    }
    void TearDown() override {
        testsupport::joinLastWorker();
        installJobRunPoster(nullptr);
        hideMessage();
        setCurrentJob(nullptr);
        g_autostart_blocked = false;
        g_job_restart_handler = nullptr;
        g_repetition_restart = false;
        if (g_main_window) {
            gtk_widget_destroy(g_main_window);
            g_main_window = nullptr;
        }
    }

    testsupport::RecordingController& controller() { return harness_.controller(); }

    // A ready drawing job of one tool-1 line through the points, or of the lines given, made current.
    std::shared_ptr<Job> drawingJob(std::initializer_list<std::initializer_list<point3d>> lines,
                                    int tool = 1) {
        auto job = std::make_shared<Job>();
        for (const auto& points : lines) {
            job->addPolyline(new Polyline(int(points.size()), points.begin()), tool, 0, 0, 0);
        }
        job->state = kJobReady;
        setCurrentJob(job);
        return job;
    }
    std::shared_ptr<Job> squareJob() { return drawingJob({{{10, 10, 0}, {20, 10, 0}, {20, 20, 0}}}); }

    static void activate(const char* item) {
        gtk_menu_item_activate(GTK_MENU_ITEM(lookup_widget(g_main_window, item)));
    }

    testsupport::CommandHarness harness_;
    testsupport::ScopedLog log_;
};

}  // namespace jobexec
