// Whether the selected lines are cut, whether they exist, and the material contours.
#include "app/pointer_state.h"
#include "commands/line_editing.h"
#include "commands/line_editing_common.h"
#include "jobs/job.h"

#include <unordered_set>
#include <vector>

namespace {

using DoomedLines = std::unordered_set<const Polyline*>;

void markSelectedDisabled(bool disabled) {
    if (lineEditingJob(LineEditNeeds::kJob)) {
        g_selection.walk([&](Polyline* line) { line->disabled = disabled; });
        redrawEditedLines();
    }
}

// Takes the doomed lines out of the list in one pass (a list of 100,000 lines would take minutes
// removed one by one) and gives those it held; the cursor goes to the start.
std::vector<Polyline*> takeOutOf(PolylineArray& list, const DoomedLines& doomed) {
    std::vector<Polyline*> taken;
    unsigned kept = 0;
    for (unsigned i = 0; i < list.count; ++i) {
        Polyline* line = list[i];
        if (doomed.count(line)) {
            taken.push_back(line);
        } else {
            list.items[kept++] = line;
        }
    }
    list.resize(kept);
    if (kept) {
        list.setCursor(0);
    } else {
        list.clear();
    }
    return taken;
}

void takeOutOfPages(JobPageList& pages, const DoomedLines& doomed) {
    col_list_node* node = pages.first;
    for (int i = 0; i < pages.count; ++i, node = node->next) {
        takeOutOf(JobPageList::data_of(node)->polylines, doomed);
    }
}

}  // namespace

void on_disable_lines_activate(GtkAction*, gpointer) {
    markSelectedDisabled(true);
}

void on_enable_lines_activate(GtkAction*, gpointer) {
    markSelectedDisabled(false);
}

void on_delete_selected_lines_activate(GtkAction*, gpointer) {
    const std::shared_ptr<Job> job = lineEditingJob(LineEditNeeds::kJob);
    if (!job) {
        return;
    }
    DoomedLines doomed;
    g_selection.walk([&](const Polyline* line) { doomed.insert(line); });
    {
        // The command server walks the cut list from its own thread.
        CutListGuard guard(*job);
        // Only lines the cut list held are the job's to delete.
        const std::vector<Polyline*> taken = takeOutOf(job->polylines, doomed);
        takeOutOfPages(job->pages, doomed);
        for (Polyline* line : taken) {
            delete line;
        }
        job->recountTotalLength();
        job->markEdited();
    }
    g_selection.clear();
    redrawEditedLines();
}

void on_clear_contour_lines_activate(GtkAction*, gpointer) {
    const std::shared_ptr<Job> job = lineEditingJob(LineEditNeeds::kJob);
    if (job) {
        CutListGuard guard(*job);
        job->contours.walk([](Polyline* line) { delete line; });
        job->contours.clear();
        job->markEdited();
    }
    redrawEditedLines();
}
