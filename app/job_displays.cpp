#include "app/job_displays.h"

#include "app/widget_lookup.h"
#include "app/work_area_view.h"
#include "jobs/job.h"

#include <gtk/gtk.h>

#include <memory>

namespace {

// The job the displays last followed. A weak reference: a job loaded later can never pass for it,
// even where it took the old one's memory.
std::weak_ptr<Job> g_followed_job;

bool isFollowedJob(const std::shared_ptr<Job>& job) {
    return !g_followed_job.owner_before(job) && !job.owner_before(g_followed_job);
}

GtkWidget* mainWindowWidget(const char* name) {
    return g_main_window ? lookup_widget(g_main_window, name) : nullptr;
}

}  // namespace

void showDisableToolButton(bool shown) {
    if (GtkWidget* button = mainWindowWidget("disable_tool_button")) {
        shown ? gtk_widget_show(button) : gtk_widget_hide(button);
    }
}

void followCurrentJob() {
    const std::shared_ptr<Job> job = currentJob();
    if (isFollowedJob(job)) {
        return;
    }
    g_followed_job = job;
    showDisableToolButton(false);
    if (GtkWidget* entry = mainWindowWidget("elapsed_time_entry")) {
        gtk_entry_set_text(GTK_ENTRY(entry), "");
    }
}
