/*
 * Builds one line of text from the current job, the caller's text or the preferences, in that
 * order of precedence, and swaps it into the main window's status bar. Composing also updates the
 * shared page number.
 */
#include "app/status_text.h"

#include "app/gtk_iterations.h"
#include "app/widget_lookup.h"
#include "app/work_area_view.h"
#include "config/qorcontrol_prefs.h"
#include "jobs/job.h"
#include "platform/program_log.h"

#include <gtk/gtk.h>
#include <libintl.h>

#include <cstdio>
#include <cstdlib>

int g_shown_page = 0;

namespace {

constexpr int kStatusTextSize = 1024;

// Null text is allowed: a paged job then shows only its page suffix. g_shown_page keeps its old
// value when no page is shown.
void composeStatusText(const char* text, char (&message)[kStatusTextSize]) {
    std::shared_ptr<Job> job = currentJob();
    if (job && job->pages.count > 0) {
        // Index 0 of 3 pages reads "[Page 1/3]".
        g_shown_page = job->pages.index_of(job->pages.currentPage()) + 1;
        std::snprintf(message, sizeof message, dgettext("qorcontrol", "%s [Page %d/%d]"), text ? text : "",
                      g_shown_page, job->pages.count);
    } else if (text) {
        // Passing text through "%s" keeps any '%' in it literal.
        std::snprintf(message, sizeof message, "%s", text);
    } else if (currentPrefs() && currentPrefs()->prod_server_password_given) {
        std::snprintf(message, sizeof message, dgettext("qorcontrol", "Connected to server: %s"),
                      currentPrefs()->userver_url);
    } else {
        message[0] = '\0';
    }
}

}  // namespace

void setStatusText(const char* text) {
    GtkWidget* statusbar = g_main_window ? lookup_widget(g_main_window, "statusbar") : nullptr;
    if (!statusbar) {
        std::fprintf(g_log_file, "Cannot find statusbar.\n");
        std::fflush(g_log_file);
        std::exit(1);
    }
    char message[kStatusTextSize];
    composeStatusText(text, message);
    GtkStatusbar* bar = GTK_STATUSBAR(statusbar);
    guint context = gtk_statusbar_get_context_id(bar, "status");
    // Popping first keeps one message in this context; on the first call there is nothing to pop.
    gtk_statusbar_pop(bar, context);
    gtk_statusbar_push(bar, context, message);
    runPendingIterations(10);
}
