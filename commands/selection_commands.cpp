/*
 * Edits and measures the shared selection ring, g_selection, whose entries point to lines of the
 * current job. The commands that filter lines work on a copy of the cut list, so the list's lock
 * is not held while they test lines, and compare against a hashed set of the selection. They
 * collect their matches first and change the ring last, by replacing it or appending to it,
 * because the set must describe the selection as it was. Dragging builds on the same steps: it
 * widens the selection, boxes the result and then switches the mouse mode.
 */
#include "commands/selection_commands.h"

#include "app/message_window.h"
#include "app/pointer_state.h"
#include "app/status_text.h"
#include "app/work_area_view.h"
#include "commands/command_refusals.h"
#include "dialogs/dialog_layout.h"
#include "jobs/job.h"
#include "platform/program_log.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

namespace {

// Membership in the selection, built once a command: the ring keeps its order, the set answers
// quickly on a job of 100,000 lines.
using SelectedLines = std::unordered_set<const Polyline*>;

constexpr int kSelectionSelectMode = 0;
constexpr int kSelectionDragMode = 3;

constexpr const char* kExtentsFormat =
    "Selected Line's extents:\n"
    "Min X = %3.3lf Max X = %3.3lf\n"
    "Min Y = %3.3lf Max Y = %3.3lf\n"
    "Min Z = %3.3lf Max Z = %3.3lf\n"
    "Center X = %3.3lf Center Y = %3.3lf\n"
    "Width = %3.3lf Height = %3.3lf";

std::vector<Polyline*> selectionCutListCopy(const Job& job) {
    // The lock covers the copying of pointers only. The lines themselves are still the job's, so a
    // caller has to keep the job alive while it uses the result.
    std::lock_guard<std::mutex> lock(job.cut_list_mutex);
    std::vector<Polyline*> lines(job.polylines.count);
    for (unsigned i = 0; i < job.polylines.count; ++i) {
        lines[i] = job.polylines[i];
    }
    return lines;
}

SelectedLines selectedLines() {
    // Sizing the buckets for the whole selection up front avoids rehashing during the inserts.
    SelectedLines lines(g_selection.count);
    g_selection.walk([&](const Polyline* line) { lines.insert(line); });
    return lines;
}

// Writes the slots directly: the array's own append reallocates its block every 16 lines.
void setSelectionSlots(unsigned from, const std::vector<Polyline*>& lines) {
    // The resize has to come first: the copy writes straight through items and checks no bounds.
    g_selection.resize(from + unsigned(lines.size()));
    std::copy(lines.begin(), lines.end(), g_selection.items + from);
}

// The selection becomes exactly the lines, the cursor on the first.
void replaceSelection(const std::vector<Polyline*>& lines) {
    g_selection.clear();
    setSelectionSlots(0, lines);
    // An empty list leaves the selection empty, with no slot for a cursor to stand on.
    if (g_selection.count) {
        g_selection.setCursor(0);
    }
}

// Appended after the last slot; the cursor stays on its line, or goes to the first when unset.
void appendToSelection(const std::vector<Polyline*>& lines) {
    // Looked up before the slots change, so the answer describes the old selection. Appending
    // three lines to an empty selection puts the cursor on slot 0.
    const bool cursorSet = g_selection.count && g_selection.current();
    setSelectionSlots(g_selection.count, lines);
    if (!cursorSet && g_selection.count) {
        g_selection.setCursor(0);
    }
}

void widenSelectionBox(point3d& minimum, point3d& maximum, const point3d& low, const point3d& high,
                       bool withZ) {
    minimum.x = std::min(minimum.x, low.x);
    minimum.y = std::min(minimum.y, low.y);
    maximum.x = std::max(maximum.x, high.x);
    maximum.y = std::max(maximum.y, high.y);
    if (withZ) {
        minimum.z = std::min(minimum.z, low.z);
        maximum.z = std::max(maximum.z, high.z);
    }
}

// The first walk step is the line at the cursor, whose box is taken whole.
void selectionBox(point3d& minimum, point3d& maximum, bool withZ) {
    // Starting from a real box rather than from zeros keeps the origin out of the result: lines
    // spanning X 5 to 10 and 20 to 30 give 5 to 30, not 0 to 30. With an empty selection neither
    // corner is written, and without withZ the Z range stays that of the first line alone.
    bool first = true;
    g_selection.walk([&](const Polyline* line) {
        point3d low, high;
        line->boundingBox(low, high);
        if (first) {
            minimum = low;
            maximum = high;
            first = false;
        } else {
            widenSelectionBox(minimum, maximum, low, high, withZ);
        }
    });
}

// The menu item the action was activated through: its first menu proxy's name; "" without one.
const char* selectionItemName(GtkAction* action) {
    // An action can also have proxies that are no menu items, such as tool buttons; these are
    // passed over.
    for (GSList* proxy = action ? gtk_action_get_proxies(action) : nullptr; proxy; proxy = proxy->next) {
        if (GTK_IS_MENU_ITEM(proxy->data)) {
            return gtk_widget_get_name(GTK_WIDGET(proxy->data));
        }
    }
    return "";
}

struct SelectionContainer {
    const Polyline* line;
    point3d low, high;
};

// The selected closed lines in ring order, with their boxes: a line can only lie inside one whose
// box holds its own.
std::vector<SelectionContainer> selectedClosedLines() {
    // The boxes are computed once here, since every candidate line is later tested against them.
    std::vector<SelectionContainer> containers;
    g_selection.walk([&](const Polyline* line) {
        if (isClosedPolyline(*line)) {
            SelectionContainer container{line, {}, {}};
            line->boundingBox(container.low, container.high);
            containers.push_back(container);
        }
    });
    return containers;
}

bool containerBoxHolds(const SelectionContainer& outer, const point3d& low, const point3d& high) {
    // Compares X and Y only, and touching edges count as inside: in a box from 0 to 100, a line
    // from 0 to 100 passes and one reaching 100.1 does not.
    return low.x >= outer.low.x && low.y >= outer.low.y && high.x <= outer.high.x && high.y <= outer.high.y;
}

bool insideAnyContainer(const std::vector<SelectionContainer>& containers, const Polyline& line) {
    point3d low, high;
    line.boundingBox(low, high);
    return std::any_of(containers.begin(), containers.end(), [&](const SelectionContainer& outer) {
        // The cheap box test runs first, so the geometric containment test is spent only on lines
        // that could pass it.
        return containerBoxHolds(outer, low, high) && outer.line->containsPolyline(line);
    });
}

void selectLinesInsideSelection(const Job& job) {
    const std::vector<SelectionContainer> containers = selectedClosedLines();
    if (containers.empty()) {
        // Without a closed line nothing can be enclosed, so the cut list is not even copied.
        return;
    }
    const SelectedLines selected = selectedLines();
    std::vector<Polyline*> inside;
    for (Polyline* line : selectionCutListCopy(job)) {
        // Skipping selected lines prevents duplicates in the ring and keeps a container from being
        // tested against itself.
        if (!selected.count(line) && insideAnyContainer(containers, *line)) {
            inside.push_back(line);
        }
    }
    appendToSelection(inside);
}

void redrawSelection() {
    redrawWorkArea(nullptr, nullptr, nullptr);
}

}  // namespace

void on_unselect_activate(GtkAction*, gpointer) {
    g_mouse_mode = kSelectionSelectMode;
    g_selection.clear();
    redrawSelection();
}

void on_select_all_activate(GtkAction*, gpointer) {
    if (const std::shared_ptr<Job> job = currentJob()) {
        // Held across the assignment, which reads the job's list directly instead of through
        // selectionCutListCopy.
        std::lock_guard<std::mutex> lock(job->cut_list_mutex);
        g_selection = job->polylines;
    }
    redrawSelection();
}

void on_sel_by_tool_activate(GtkAction* action, gpointer) {
    int tool = 0;
    // An empty name makes sscanf return EOF, which also differs from 1, so an action without a
    // menu item is logged and ignored too.
    if (std::sscanf(selectionItemName(action), "sel_by_tool_%d", &tool) != 1) {
        std::fprintf(g_log_file, "Select invalid tool number\n");
        std::fflush(g_log_file);
        return;
    }
    if (const std::shared_ptr<Job> job = currentJob()) {
        SelectedLines selected = selectedLines();
        std::vector<Polyline*> added;
        for (Polyline* line : selectionCutListCopy(*job)) {
            // The insert reports false for a line already in the set, so one test rejects both
            // selected lines and repeats in the cut list.
            if (line->tool == tool && selected.insert(line).second) {
                added.push_back(line);
            }
        }
        appendToSelection(added);
    }
    redrawSelection();
}

void on_select_disabled_lines_activate(GtkAction*, gpointer) {
    std::vector<Polyline*> disabled;
    if (const std::shared_ptr<Job> job = currentJob()) {
        for (Polyline* line : selectionCutListCopy(*job)) {
            if (line->disabled) {
                disabled.push_back(line);
            }
        }
    }
    // Without a job the list is empty, so this clears the selection, whereas inverting without a
    // job leaves it alone.
    replaceSelection(disabled);
    redrawSelection();
}

void on_invert_selection_activate(GtkAction*, gpointer) {
    const std::shared_ptr<Job> job = currentJob();
    if (!job) {
        return;
    }
    // Taken before replaceSelection clears the ring. With lines A, B, C, D and B selected, the
    // result is A, C, D; inverting again gives B.
    const SelectedLines before = selectedLines();
    std::vector<Polyline*> others;
    for (Polyline* line : selectionCutListCopy(*job)) {
        if (!before.count(line)) {
            others.push_back(line);
        }
    }
    replaceSelection(others);
    redrawSelection();
}

void selectionExtents(point3d& minimum, point3d& maximum) {
    selectionBox(minimum, maximum, true);
}

void on_measure_line_extents_activate(GtkAction*, gpointer) {
    if (refusedWhileRunning()) {
        return;
    }
    // The count test also guarantees that selectionExtents fills both corners, which are printed
    // below.
    if (!currentJob() || !g_selection.count) {
        showRefusal("Selection is Empty.");
        return;
    }
    point3d low, high;
    selectionExtents(low, high);
    // Ten numbers of at most 309 digits before the point each fit.
    char text[4096];
    // The catalogue's text serves as the format, so a translation must keep its ten number fields
    // in this order. X from 10 to 30 prints centre 20 and width 20.
    std::snprintf(text, sizeof text, catalogueText(kTextDomain, kExtentsFormat), low.x, high.x, low.y, high.y,
                  low.z, high.z, (low.x + high.x) / 2, (low.y + high.y) / 2, high.x - low.x, high.y - low.y);
    showMessage(text, false, true, false);
    redrawSelection();
}

void on_drag_and_rotate_activate(GtkAction*, gpointer) {
    if (refusedWhileRunning()) {
        return;
    }
    const std::shared_ptr<Job> job = currentJob();
    if (!job || (!job->cnc_program && !g_selection.count)) {
        showRefusal("Selection is Empty.");
        return;
    }
    // Comes before the box is taken, so that the box also covers the lines that join here.
    selectLinesInsideSelection(*job);
    if (job->cnc_program || !g_selection.count) {
        job->boundingBox(g_drag_box.minimum, g_drag_box.maximum);
    } else {
        selectionBox(g_drag_box.minimum, g_drag_box.maximum, false);
    }
    // The mode changes only after the refusals have passed and g_drag_box is filled.
    g_mouse_mode = kSelectionDragMode;
    setStatusText(catalogueText(kTextDomain, "Dragging"));
    redrawSelection();
}
