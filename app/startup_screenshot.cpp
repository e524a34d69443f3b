#include "app/startup_screenshot.h"

#include "app/coordinate_display.h"
#include "app/status_button.h"
#include "app/widget_image.h"
#include "app/work_area_view.h"
#include "control/controller.h"
#include "jobs/job.h"
#include "platform/program_log.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr guint kScreenshotWatchMs = 100;

struct ScreenshotWatch {
    std::string path;
    bool runSeen = false;  // a job was seen executing
    bool saved = false;
    guint source = 0;
};

ScreenshotWatch g_screenshot_watch;

bool jobExecuting() {
    const std::shared_ptr<Job> job = currentJob();
    return (job && job->state == kJobExecuting) || (g_controller && g_controller->running);
}

// A run was seen executing, or ended done between two looks: on a loaded machine a short job can run
// whole while this watch waits for its turn.
bool runHappened() {
    const std::shared_ptr<Job> job = currentJob();
    return g_screenshot_watch.runSeen || (job && job->state == kJobDone);
}

// The window is drawn again, into storage of its own, before the picture is taken, with no timer run
// meanwhile: after the main loop the refresh must not act on the run's end a second time. Read back from
// the screen, it would show whatever other window covers it there; drawn into its own storage, the work
// area is seen whole, so it draws its frame though the screen had it covered.
void saveScreenshot(GtkWidget* window) {
    g_screenshot_watch.saved = true;
    updateStatusButton();
    updateMainCoordinates();
    keepOwnPixels(window);
    g_work_area_visibility = GDK_VISIBILITY_UNOBSCURED;
    gtk_widget_queue_draw(window);
    gdk_window_process_all_updates();
    gdk_flush();
    if (!saveWidgetImage(window, g_screenshot_watch.path.c_str())) {
        fprintf(g_log_file, "Cannot save the screenshot '%s'\n", g_screenshot_watch.path.c_str());
    }
}

// A test slows the watch so that the run it owes the picture of ends before its first look.
guint watchPeriodMs() {
    const char* text = getenv("QORCONTROL_SCREENSHOT_LOOK_MS");
    const long ms = text ? strtol(text, nullptr, 10) : 0;
    return ms > 0 && ms <= long(G_MAXINT) ? guint(ms) : kScreenshotWatchMs;
}

gboolean watchForRunEnd(gpointer window) {
    if (jobExecuting()) {
        g_screenshot_watch.runSeen = true;
        return TRUE;
    }
    if (!runHappened()) {
        return TRUE;
    }
    saveScreenshot(static_cast<GtkWidget*>(window));
    g_screenshot_watch.source = 0;
    gtk_main_quit();
    return FALSE;
}

}  // namespace

void startScreenshotWatch(GtkWidget* window) {
    const char* path = getenv("QORCONTROL_SCREENSHOT");
    if (!path || !*path) {
        return;
    }
    g_screenshot_watch.path = path;
    g_screenshot_watch.source = g_timeout_add(watchPeriodMs(), watchForRunEnd, window);
}

void saveOwedScreenshot(GtkWidget* window) {
    if (g_screenshot_watch.source) {
        g_source_remove(g_screenshot_watch.source);
        g_screenshot_watch.source = 0;
    }
    if (runHappened() && !g_screenshot_watch.saved) {
        saveScreenshot(window);
    }
}
