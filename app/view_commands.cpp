/*
 * The commands turn the table's extents, the job's box, the present window or the head's position
 * into a new view window, which showViewWindow stores in g_view_window before it asks for a
 * redraw. g_view_zoomed links them: the extents commands clear it, zooming out sets it, and
 * showLoadedJobView leaves the window alone while it is set.
 */
#include "app/view_commands.h"

#include "app/pointer_state.h"
#include "app/status_text.h"
#include "app/view_math.h"
#include "app/work_area_view.h"
#include "control/controller.h"
#include "jobs/job.h"

#include <libintl.h>

namespace {

// The current job's box, none without a loaded job.
std::optional<ViewBox> loadedJobBox() {
    const std::shared_ptr<Job> job = currentJob();
    if (!job || job->state == kJobEmpty) {
        return std::nullopt;
    }
    point3d minimum, maximum;
    job->boundingBox(minimum, maximum);
    return boxOf(minimum, maximum);
}

void showViewWindow(const ViewBox& window) {
    g_view_window = window;
    redrawWorkArea(nullptr, nullptr, nullptr);
}

}  // namespace

void on_view_extents_activate(GtkAction*, gpointer) {
    g_view_zoomed = false;
    showViewWindow(g_table_extents);
}

void on_view_program_extents1_activate(GtkAction*, gpointer) {
    g_view_zoomed = false;
    showViewWindow(programExtentsWindow(g_table_extents, loadedJobBox()));
}

void showLoadedJobView() {
    if (!g_view_zoomed) {
        showViewWindow(loadedJobWindow(g_table_extents, loadedJobBox()));
    }
}

void on_zoom_out_activate(GtkAction*, gpointer) {
    g_view_zoomed = true;
    // Grows the stored window: on a table from 0 to 1000, 400 to 600 becomes 300 to 700.
    showViewWindow(zoomedOutWindow(g_view_window, g_table_extents));
}

void on_zoom_window_activate(GtkAction*, gpointer) {
    g_mouse_mode = 1;
    setStatusText(dgettext("qorcontrol", "Zoom Window"));
}

void on_follow_cutting_head_activate(GtkAction*, gpointer) {
    if (!g_controller) {
        return;
    }
    const PathPoint head = g_controller->currentView().position;
    // Without a job the table sizes the window: 1000 mm across gives 1000 / 20 + 20 = 70 mm on
    // each side.
    showViewWindow(followHeadWindow({head.x, head.y, head.z}, loadedJobBox().value_or(g_table_extents)));
}
