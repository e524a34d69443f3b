// Merging a second drawing into the current job. The merged file is loaded as any other (so it goes
// through the same readers, guards and view), then its cut lines move over into the job kept aside,
// placed beside it, and the rest of the merged job goes.
#include "app/pointer_state.h"
#include "app/start_options.h"
#include "app/work_area_view.h"
#include "commands/command_refusals.h"
#include "commands/file_prompt.h"
#include "commands/job_file.h"
#include "commands/job_file_steps.h"
#include "config/qorcontrol_prefs.h"
#include "dialogs/dialog_layout.h"
#include "jobs/job.h"

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

// The gap between the current drawing and the merged one, mm.
constexpr double kMergeGap = 10;

// The merged drawing goes right of the current one when the table reaches far enough in X (the gap
// not counted), else above it; its other coordinate stays its own.
point3d mergeOffset(Job& current, Job& merged, const point3d& tableMax) {
    point3d currentMin, currentMax, mergedMin, mergedMax;
    current.boundingBox(currentMin, currentMax);
    merged.boundingBox(mergedMin, mergedMax);
    if (tableMax.x >= currentMax.x + (mergedMax.x - mergedMin.x)) {
        return {currentMax.x - mergedMin.x + kMergeGap, 0, 0};
    }
    return {0, currentMax.y - mergedMin.y + kMergeGap, 0};
}

void mergeTakeOut(PolylineArray& list, const std::unordered_set<const Polyline*>& taken) {
    for (unsigned i = list.count; i-- > 0;) {
        if (taken.count(list[i])) {
            list.erase_at(list.items + i);
        }
    }
}

// The merged job's cut lines, taken out of its cut list and pages so that it no longer deletes them.
std::vector<Polyline*> mergeTakeCutLines(Job& merged) {
    CutListGuard guard(merged);
    std::vector<Polyline*> lines;
    std::unordered_set<const Polyline*> taken;
    for (unsigned i = 0; i < merged.polylines.count; ++i) {
        lines.push_back(merged.polylines[i]);
        taken.insert(merged.polylines[i]);
    }
    merged.polylines.clear();
    col_list_node* node = merged.pages.first;
    for (int i = 0; i < merged.pages.count; ++i, node = node->next) {
        mergeTakeOut(JobPageList::data_of(node)->polylines, taken);
    }
    merged.changed = true;
    return lines;
}

// The lines join the job's cut list and, on a paged job, its current page, which owns them: a page
// change makes that page's list the cut list again.
void mergeAddLines(Job& job, const std::vector<Polyline*>& lines, const point3d& offset) {
    CutListGuard guard(job);
    JobPage* page = job.pages.currentPage();
    for (Polyline* line : lines) {
        line->translate(offset);
        job.polylines.append(line);
        if (page) {
            page->polylines.append(line);
        }
        g_selection.append(line);
    }
    job.changed = true;
}

// Whether the merged load gave lines to merge; anything else leaves the current job as it was.
bool mergeHasLines(const std::shared_ptr<Job>& merged) {
    return merged && merged->state != kJobEmpty && merged->polylines.count > 0;
}

}  // namespace

void on_merge_file_activate(GtkAction*, gpointer) {
    if (refusedWhileRunning()) {
        return;
    }
    const std::shared_ptr<Job> current = currentJob();
    if (!current || current->state == kJobEmpty) {
        on_open_file_activate(nullptr, nullptr);
        return;
    }
    if (current->cnc_program) {
        showRefusal("Cannot merge Full CNC jobs !");
        return;
    }
    const char* chosen = askFileName(catalogueText(kTextDomain, "Merge file ?"), "*", true, "*");
    // The chooser's nested main loop runs remote requests: the job may have started or gone meanwhile.
    if (!chosen || refusedWhileRunning() || currentJob() != current) {
        return;
    }
    const std::string path = chosen;
    GtkWidget* entry = jobFileEntryOrExit();
    const std::string currentName = gtk_entry_get_text(GTK_ENTRY(entry));
    g_exit_after_run = false;
    setCurrentJob(nullptr);
    loadJobFile(path.c_str());
    std::shared_ptr<Job> merged = currentJob();
    if (!mergeHasLines(merged)) {
        gtk_entry_set_text(GTK_ENTRY(entry), currentName.c_str());
        g_selection.clear();
        setCurrentJob(current);
        redrawWorkArea(nullptr, nullptr, nullptr);
        return;
    }
    const point3d offset = mergeOffset(*current, *merged, currentPrefs()->limit_max);
    g_selection.clear();
    mergeAddLines(*current, mergeTakeCutLines(*merged), offset);
    merged.reset();
    setCurrentJob(current);  // the merged job goes with its contours
    current->markChanged();
    redrawWorkArea(nullptr, nullptr, nullptr);
}
