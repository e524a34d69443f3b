#include "commands/page_commands.h"

#include "app/pointer_modes.h"
#include "app/pointer_state.h"
#include "app/status_text.h"
#include "commands/command_refusals.h"
#include "commands/operator_prompts.h"
#include "dialogs/dialog_layout.h"
#include "jobs/job.h"

#include <functional>
#include <memory>

namespace {

// The first page, then steps pages on round the ring.
void showPageAfterFirst(Job& job, int steps) {
    job.firstPage();
    for (int step = 0; step < steps; ++step) {
        job.nextPage();
    }
}

// Every page command ends here. Refused while the controller runs: the job-run worker walks the cut
// list a page change replaces. The cut list is replaced under the job's guard, since the command
// server walks it from its own thread.
void changePage(const std::function<void(Job&)>& move) {
    if (refusedWhileRunning()) {
        return;
    }
    g_selection.clear();
    const std::shared_ptr<Job> job = currentJob();
    if (job && job->pages.count > 0) {
        {
            CutListGuard guard(*job);
            move(*job);
        }
        job->markChanged();
    }
    queueWorkAreaRedraw();
    setStatusText(nullptr);
}

}  // namespace

void on_goto_page_nr_activate(GtkAction*, gpointer) {
    if (refusedWhileRunning()) {
        return;
    }
    const std::shared_ptr<Job> job = currentJob();
    if (!job || job->pages.count < 2) {
        return;
    }
    double number = 1;
    if (!askDouble(catalogueText(kTextDomain, "Goto Page Nr ?"), &number)) {
        return;
    }
    // Written so that a number that is no number fails too.
    if (!(number >= 1 && number <= job->pages.count)) {
        showRefusal("Invalid page Nr.");
        return;
    }
    const int steps = int(number) - 1;
    changePage([steps](Job& current) { showPageAfterFirst(current, steps); });
}

void on_next_page_activate(GtkAction*, gpointer) {
    changePage([](Job& job) { job.nextPage(); });
}

// The page before the current one is as many steps on round the ring as there are pages, less one.
void on_previous_page_activate(GtkAction*, gpointer) {
    changePage([](Job& job) {
        for (int step = 1; step < job.pages.count; ++step) {
            job.nextPage();
        }
    });
}

void on_rewind_activate(GtkAction*, gpointer) {
    changePage([](Job& job) { job.firstPage(); });
}
