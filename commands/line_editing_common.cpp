/*
 * Checks that a line edit may start, asks for its numbers and applies the geometry. The guard at
 * the start does not cover the time a prompt is open, so askLineValue checks for an idle machine
 * again before it hands over an answer. The helpers that move lines do not call the redraw
 * themselves; that is a separate last step.
 */
#include "commands/line_editing_common.h"

#include "app/pointer_state.h"
#include "app/work_area_view.h"
#include "commands/command_refusals.h"
#include "commands/job_execution_state.h"
#include "commands/operator_prompts.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "dialogs/dialog_layout.h"
#include "jobs/job.h"

#include <cmath>

std::shared_ptr<Job> lineEditingJob(LineEditNeeds needs) {
    // Only the GTK thread replaces g_controller, so it is read without a guard.
    if (needs == LineEditNeeds::kControllerAndSelection && !g_controller) {
        showRefusal("Controller is running !");
        return nullptr;
    }
    if (refusedWhileRunning()) {
        return nullptr;
    }
    std::shared_ptr<Job> job = currentJob();
    // With kJob a null job passes this test unreported, so the caller must check the result.
    if (needs != LineEditNeeds::kJob && (!job || !g_selection.count)) {
        showRefusal("Selection is Empty.");
        return nullptr;
    }
    return job;
}

Polyline& selectionCursorLine() {
    Polyline* line = g_selection.current();
    // first() is dereferenced unchecked, which is why an empty selection must be refused
    // beforehand.
    return line ? *line : *g_selection.first();
}

bool lineEditStillAllowed() {
    return !(g_controller && g_controller->running) && !g_simulation_in_progress;
}

bool askLineValue(const char* label, double& value) {
    double answer = value;
    if (!askDouble(catalogueText(kTextDomain, label), &answer) || !std::isfinite(answer) ||
        !lineEditStillAllowed()) {
        return false;
    }
    value = answer;
    return true;
}

int lineWorkOffset(int offset) {
    return offset >= 0 && offset <= 6 ? offset : 0;
}

point3d lineWorkOrigin(const QorControlPrefs& prefs, int offset) {
    return prefs.cnc_coordsys[lineWorkOffset(offset)];
}

// With origins at X 100 and X 250, a point at X 130 goes to X 280, still 30 from its origin.
void moveLineToWorkOffset(Polyline& line, int to, const QorControlPrefs& prefs) {
    const point3d from = lineWorkOrigin(prefs, line.work_offset);
    const point3d origin = lineWorkOrigin(prefs, to);
    line.translate({origin.x - from.x, origin.y - from.y, origin.z - from.z});
    line.work_offset = to;
}

void setLineHeight(Polyline& line, double z) {
    for (int i = 0; i < line.n_points; ++i) {
        line.points[i].z = z;
    }
    // The points were written directly, so the stored box is recomputed from them.
    line.boundingBox(line.box_min, line.box_max);
}

double lineFirstZ(const Polyline& line) {
    return line.n_points ? line.points[0].z : 0;
}

void redrawEditedLines() {
    redrawWorkArea(nullptr, nullptr, nullptr);
}
