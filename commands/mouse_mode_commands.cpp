/*
 * Switches the work area's pointer between its modes from menu actions. Each handler first makes
 * its own checks, if it has some, then the shared helpers prepare a job where the mode needs one,
 * store the mode, set the status text and redraw. A refused command returns before it changes the
 * mode.
 */
#include "commands/mouse_mode_commands.h"

#include "app/pointer_state.h"
#include "app/status_text.h"
#include "app/work_area_view.h"
#include "commands/command_refusals.h"
#include "commands/selection_commands.h"
#include "config/qorcontrol_prefs.h"
#include "dialogs/dialog_layout.h"
#include "jobs/job.h"
#include "jobs/raster_image.h"

#include <memory>

namespace {

constexpr int kPointerImageMode = 5;
constexpr int kPointerDrawLinesMode = 6;
constexpr int kPointerContourMode = 7;
constexpr int kPointerMoveNearestMode = 8;
constexpr int kPointerRestartPointMode = 9;

// A program job: drawing edits refuse it.
bool modeJobIsProgram(const Job* job) {
    // No job is not a program job, so drawing may start without one and ensureModeJob then
    // supplies it.
    return job && job->cnc_program;
}

// The modes that add or move lines work on a job: an empty one becomes current when there is none.
void ensureModeJob() {
    // A job that is already there is kept, along with its selection; only the creation of a new
    // one clears the selection here.
    if (!currentJob()) {
        on_unselect_activate(nullptr, nullptr);
        setCurrentJob(std::make_shared<Job>());
    }
}

void enterPointerMode(int mode, const char* statusText) {
    g_mouse_mode = mode;
    if (statusText) {
        setStatusText(catalogueText(kTextDomain, statusText));
    }
    // Redrawn last, when the new mode is already stored.
    redrawWorkArea(nullptr, nullptr, nullptr);
}

void startPointerStroke(int mode, const char* statusText) {
    ensureModeJob();
    // Points left over from an unfinished line or contour must not become part of the new one.
    g_draw_point_count = 0;
    enterPointerMode(mode, statusText);
}

}  // namespace

void on_draw_lines_activate(GtkAction*, gpointer) {
    if (refusedWhileRunning()) {
        return;
    }
    // Asked before startPointerStroke, so a refusal leaves the point count and the job untouched.
    if (modeJobIsProgram(currentJob().get())) {
        showRefusal("Function disabled in full-cnc mode !");
        return;
    }
    startPointerStroke(kPointerDrawLinesMode, "Drawing");
}

void on_add_contour_line_activate(GtkAction*, gpointer) {
    startPointerStroke(kPointerContourMode, "Add Contour");
}

void on_move_nearest_to_point_activate(GtkAction*, gpointer) {
    if (refusedWhileRunning()) {
        return;
    }
    // The preference decides here, not the kind of the current job as in drawing lines.
    if (!currentPrefs()->auto_cnc_tool_management) {
        showRefusal("Function disabled in full-cnc mode !");
        return;
    }
    ensureModeJob();
    // Needed even after ensureModeJob, which leaves the selection alone when a job exists.
    on_unselect_activate(nullptr, nullptr);
    enterPointerMode(kPointerMoveNearestMode, "Move2Point");
}

void on_define_restart_point_activate(GtkAction*, gpointer) {
    if (refusedWhileRunning()) {
        return;
    }
    const std::shared_ptr<Job> job = currentJob();
    // The null test must stay first, as the state is read through the pointer.
    if (!job || job->state == kJobEmpty) {
        showRefusal("There is no current Job !");
        return;
    }
    if (modeJobIsProgram(job.get())) {
        showRefusal("Full CNC jobs must be edited manualy !");
        return;
    }
    enterPointerMode(kPointerRestartPointMode, nullptr);
}

void on_position_engrave_image_activate(GtkAction*, gpointer) {
    if (!g_engrave_image) {
        return;
    }
    enterPointerMode(kPointerImageMode, "Position Image");
}
