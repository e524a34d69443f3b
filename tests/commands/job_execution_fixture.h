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
#include "tests/support/commands/command_harness.h"
#include "tests/support/control/scoped_log.h"
#include "tests/support/dialogs/dialog_dump.h"
#include "tests/support/gui/gui_session.h"

#include <initializer_list>
#include <memory>

namespace jobexec {

inline int g_posts = 0;
inline bool g_post_succeeds = true;

inline bool countPost(ThreadEntry, void*, bool, unsigned*) {
    ++g_posts;
    return g_post_succeeds;
}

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
        g_repeat_callback = nullptr;
        g_repeat_started = false;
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
