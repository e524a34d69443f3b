// Where the selected lines lie: absolute and exact moves, exact rotation, and arrays of copies.
#include "app/pointer_state.h"
#include "commands/line_editing.h"
#include "commands/line_editing_common.h"
#include "commands/selection_commands.h"
#include "jobs/job.h"

#include <cmath>
#include <optional>
#include <vector>

namespace {

// More new lines than this in one array (copies x selected lines) make none: a mistyped count would
// otherwise exhaust memory.
constexpr double kMostArrayLines = 100000;

// Asks for the three coordinates in turn, each starting at its value in point; false when one is
// cancelled.
bool askLinePoint(const char* const (&labels)[3], point3d& point) {
    return askLineValue(labels[0], point.x) && askLineValue(labels[1], point.y) &&
           askLineValue(labels[2], point.z);
}

void moveSelectedLines(Job& job, const point3d& delta) {
    g_selection.walk([&](Polyline* line) { line->translate(delta); });
    job.markChanged();
    redrawEditedLines();
}

struct ArrayLayout {
    double rows = 1, columns = 1;
    double spacingX = 10, spacingY = 10;
};

bool askArrayLayout(ArrayLayout& layout) {
    return askLineValue("Number of rows ?", layout.rows) &&
           askLineValue("Number of columns ?", layout.columns) &&
           askLineValue("Horizontal Spacing ?", layout.spacingX) &&
           askLineValue("Vertical Spacing ?", layout.spacingY);
}

// Counts below 1 and a spacing of exactly 0 make no array; nor does one of too many lines. A
// fractional count counts as the next whole one.
bool arrayLayoutAccepted(const ArrayLayout& layout, unsigned selected) {
    if (layout.rows < 1 || layout.columns < 1 || layout.spacingX == 0 || layout.spacingY == 0) {
        return false;
    }
    const double copies = std::ceil(layout.rows) * std::ceil(layout.columns) - 1;
    return copies * selected <= kMostArrayLines;
}

// A copy of the line's points, flags and warehouse tool, moved by delta, added to the job with the
// line's head tool, speed, side and work offset; passes, Z entry speed and the disabled mark stay at
// their defaults. In a paged job the current page owns it, as it owns the cut list's other lines.
void addArrayCopy(Job& job, JobPage* page, const Polyline& source, const point3d& delta) {
    auto* copy = new Polyline(source.n_points, source.points.data());
    copy->out = source.out;
    copy->joined = source.joined;
    copy->nofilter = source.nofilter;
    copy->toolbox_tool = source.toolbox_tool;
    copy->translate(delta);
    job.addPolyline(copy, source.tool, source.speed, source.comp_side, source.work_offset);
    const bool inCutList = job.polylines.count && job.polylines[job.polylines.count - 1] == copy;
    if (page && inCutList) {
        page->polylines.append(copy);
    }
}

void addArrayCopies(Job& job, const ArrayLayout& layout) {
    point3d low, high;
    selectionExtents(low, high);
    const double pitchX = layout.spacingX + (high.x - low.x);
    const double pitchY = layout.spacingY + (high.y - low.y);
    std::vector<const Polyline*> sources;
    g_selection.walk([&](const Polyline* line) { sources.push_back(line); });
    // The command server walks the cut list from its own thread.
    CutListGuard guard(job);
    JobPage* page = job.pages.currentPage();
    BulkAppend cutListRoom(job.polylines);
    std::optional<BulkAppend> pageRoom;
    if (page) {
        pageRoom.emplace(page->polylines);
    }
    for (int row = 0; row < layout.rows; ++row) {
        for (int column = 0; column < layout.columns; ++column) {
            if (row == 0 && column == 0) {
                continue;  // the selected lines themselves
            }
            for (const Polyline* source : sources) {
                cutListRoom.makeRoom();
                if (pageRoom) {
                    pageRoom->makeRoom();
                }
                addArrayCopy(job, page, *source, {column * pitchX, row * pitchY, 0});
            }
        }
    }
    job.sortPolylines();
}

}  // namespace

void on_absolute_move_selection_activate(GtkAction*, gpointer) {
    const std::shared_ptr<Job> job = lineEditingJob(LineEditNeeds::kSelection);
    if (!job) {
        return;
    }
    point3d low, high;
    selectionExtents(low, high);
    point3d target = low;
    if (!askLinePoint({"New Low Left X Position ?", "New Low Left Y Position ?", "New Low Left Z Position ?"},
                      target)) {
        return;
    }
    moveSelectedLines(*job, {target.x - low.x, target.y - low.y, target.z - low.z});
}

void on_exact_move_activate(GtkAction*, gpointer) {
    const std::shared_ptr<Job> job = lineEditingJob(LineEditNeeds::kSelection);
    point3d offset;
    if (job && askLinePoint({"X Offset", "Y Offset", "Z Offset"}, offset)) {
        moveSelectedLines(*job, offset);
    }
}

void on_exact_rotate_activate(GtkAction*, gpointer) {
    const std::shared_ptr<Job> job = lineEditingJob(LineEditNeeds::kSelection);
    if (!job) {
        return;
    }
    point3d low, high;
    selectionExtents(low, high);
    double degrees = 0;
    if (!askLineValue("Rotation Angle ?", degrees)) {
        return;
    }
    const point3d centre{(low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2};
    g_selection.walk([&](Polyline* line) { line->rotate(centre, degrees); });
    job->markChanged();
    redrawEditedLines();
}

void on_create_array_activate(GtkAction*, gpointer) {
    const std::shared_ptr<Job> job = lineEditingJob(LineEditNeeds::kSelection);
    ArrayLayout layout;
    if (!job || !askArrayLayout(layout) || !arrayLayoutAccepted(layout, g_selection.count)) {
        return;
    }
    addArrayCopies(*job, layout);
    redrawEditedLines();
}
