#include "app/status_button.h"

#include "app/widget_lookup.h"
#include "app/work_area_view.h"
#include "commands/job_execution_state.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "jobs/job.h"
#include "jobs/job_done_length.h"
#include "platform/program_log.h"
#include "program/cnc_program.h"

#include <gtk/gtk.h>
#include <libintl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// What the button and the entry show now. The memory belongs to the widgets: a new main window's
// fresh widgets start from nothing shown.
struct StatusButtonMemory {
    GtkWidget* button = nullptr;
    GtkWidget* percent_entry = nullptr;
    int state = kJobDone;
    int block = 0;
    int repeat = -1;
    int percent = -1;
};
StatusButtonMemory g_status_button_memory;

constexpr int kLastUnfinishedPercent = 99;

GtkWidget* requiredWidget(GtkWidget*& cached, const char* name, const char* missing) {
    if (!cached) {
        cached = g_main_window ? lookup_widget(g_main_window, name) : nullptr;
        if (!cached) {
            std::fputs(missing, g_log_file);
            std::fflush(g_log_file);
            std::exit(1);
        }
        g_object_add_weak_pointer(G_OBJECT(cached), reinterpret_cast<gpointer*>(&cached));
    }
    return cached;
}

// What the button shows of a state that stayed Executing after the run ended: an operator's stop
// or an emergency keeps a drawing there so that the next start resumes it.
constexpr int kStoppedRun = -1;
constexpr const char* kStoppedRunLabel = "Execution Interrupted";

// The job's state, or kStoppedRun for a run that ended without leaving Executing. The estimate runs
// the job on a controller of its own, so the machine's stands idle meanwhile.
int shownStateOf(const Job& job) {
    const bool runEnded = !(g_controller && g_controller->running) && !g_simulation_in_progress;
    const int state = job.state;
    return state == kJobExecuting && runEnded ? kStoppedRun : state;
}

int blockNumberOf(const Job& job) {
    if (!job.cnc_program) {
        return 0;
    }
    int controller_block = g_controller ? g_controller->blockNumber.load() : 0;
    return std::max(job.cnc_program->context.block_nr.load(), controller_block);
}

void writeStatusLabel(int state, int block) {
    bool fresh = !g_status_button_memory.button;
    GtkWidget* button =
        requiredWidget(g_status_button_memory.button, "status_button", "Cannot find status button.\n");
    if (fresh) {
        g_status_button_memory = StatusButtonMemory{button, g_status_button_memory.percent_entry};
    }
    if (state == g_status_button_memory.state && block == g_status_button_memory.block &&
        currentPrefs()->job_repeat_n == g_status_button_memory.repeat) {
        return;
    }
    const char* word = state == kStoppedRun ? kStoppedRunLabel : jobStateLabel(state);
    if (*word) {  // the catalogue's entry for "" is its header
        word = dgettext("qorcontrol", word);
    }
    char label[1024];
    int used = block >= 1 ? std::snprintf(label, sizeof label, "N%04d %s", block, word)
                          : std::snprintf(label, sizeof label, "%s", word);
    if (currentPrefs()->job_repeat_max > 1 && used >= 0 && used < int(sizeof label)) {
        std::snprintf(label + used, sizeof label - used, " %d/%d", currentPrefs()->job_repeat_n,
                      currentPrefs()->job_repeat_max);
    }
    gtk_label_set_text(GTK_LABEL(gtk_bin_get_child(GTK_BIN(button))), label);
    g_status_button_memory.state = state;
    g_status_button_memory.block = block;
    g_status_button_memory.repeat = currentPrefs()->job_repeat_n;
}

// A drawing of no length (pen-down dots, which its reader gives the total 1) is counted by its
// lines: its length share would stay 0.
int entryPercent(Job& job) {
    CutListGuard guard(job);
    unsigned done = 0;
    for (unsigned i = 0; i < job.polylines.count; ++i) {
        done += job.polylines[i]->done ? 1 : 0;
    }
    return donePercent(done, job.polylines.count);
}

// 100 exactly when the job is done, 99 at most before; nothing for a job loaded or rewound, whatever
// a time estimate's run left in its counts.
int jobDonePercent(Job& job) {
    const int state = job.state;
    if (state == kJobDone) {
        return 100;
    }
    if (state <= kJobReady) {
        return 0;
    }
    const JobDoneLength done = jobDoneLength(job, g_controller);
    const double total = job.cnc_program ? job.cnc_program->total_length : job.total_length;
    const bool lengthless = !job.cnc_program && job.done_length == 0 && job.total_length <= 1;
    const int percent = lengthless ? entryPercent(job) : donePercent(done.finished + done.inPath, total);
    return std::min(percent, kLastUnfinishedPercent);
}

void writePercentEntry(int percent) {
    bool fresh = !g_status_button_memory.percent_entry;
    GtkWidget* entry =
        requiredWidget(g_status_button_memory.percent_entry, "percent_entry", "Cannot find percent_entry.\n");
    if (fresh) {
        g_status_button_memory.percent = -1;
    }
    if (percent == g_status_button_memory.percent) {
        return;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%02d%%", percent);
    gtk_entry_set_text(GTK_ENTRY(entry), text);
    g_status_button_memory.percent = percent;
}

}  // namespace

int donePercent(double done, double total) {
    double share = total > 0 ? done * 100 / total + 0.000001 : 0;
    if (!(share > 0)) {
        return 0;  // NaN too
    }
    return int(std::min(share, 100.0));
}

void updateStatusButton() {
    std::shared_ptr<Job> job = currentJob();
    writeStatusLabel(job ? shownStateOf(*job) : kJobEmpty, job ? blockNumberOf(*job) : 0);
    // No job, no share of it done: a failed load leaves none while its message waits.
    writePercentEntry(job ? jobDonePercent(*job) : 0);
}
