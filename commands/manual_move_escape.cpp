// The manual controls' measuring point and switch to jog, and the escape from the material.
#include "commands/manual_move.h"

#include "app/controller_not_ready.h"
#include "app/job_run_worker.h"
#include "app/refresh_timer.h"
#include "app/ui_value_gtk.h"
#include "app/ui_value_row.h"
#include "app/work_area_frame_state.h"
#include "app/worker_threads.h"
#include "commands/command_refusals.h"
#include "commands/jog_mode.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "control/controller_use.h"
#include "control/feed_hold.h"
#include "dialogs/dialog_registry.h"
#include "jobs/job.h"
#include "program/cnc_program.h"
#include "settings/prefs_save_report.h"

#include <cfloat>
#include <cmath>
#include <iterator>

namespace {

constexpr double kEscapeDistance = 2;  // mm
constexpr double kShortestEscapeVector = 1e-6;

double escapeVectorLength(const double* v) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// The program job whose escape vector the command follows; none after telling the operator why.
const CncProgram* escapeProgram(const Job* job) {
    if (!job || job->state == kJobEmpty) {
        showRefusal("There is no current Job !");
        return nullptr;
    }
    if (!job->cnc_program) {
        showRefusal("Current Job must be working in Full CNC mode !");
        return nullptr;
    }
    if (escapeVectorLength(job->cnc_program->context.escape_vector) < kShortestEscapeVector) {
        showRefusal("Escape vector not defined in CNC program !");
        return nullptr;
    }
    return job->cnc_program.get();
}

PathPoint escapeTarget(const PathPoint& from, const double* vector) {
    const double length = escapeVectorLength(vector);
    PathPoint target = from;
    target.x += kEscapeDistance * vector[0] / length;
    target.y += kEscapeDistance * vector[1] / length;
    target.z += kEscapeDistance * vector[2] / length;
    return target;
}

// The board's reset before the escape, refused while other work holds the machine, as the move would be.
bool resetBoard() {
    const ControllerUse use(ControllerHold::kWork);
    if (!use) {
        return false;
    }
    use->driver->clearError();
    use->reset();
    return true;
}

// The move runs on the GTK thread, as machine work of its own: no worker or remote wait takes the
// machine meanwhile, and remote commands that move are refused. A pause (a client's, the machine's
// input) holds this thread in the feed hold: the window's events are taken there, so its Emergency ends
// the hold and the move.
bool escapeAlong(const double* vector) {
    const bool moved = workHere([vector](QorControl& controller) {
        const HoldPassScope windowEvents(runWaitPass);
        controller.getPosition(g_head_position);
        controller.moveToPoint(escapeTarget(g_head_position, vector), currentPrefs()->home_speed);
    });
    if (!moved) {
        showRefusal("Controller is running !");
    }
    return moved;
}

}  // namespace

void on_measure_point_button_clicked(GtkButton*, gpointer) {
    if (!g_manual_controls_dialog) {
        return;
    }
    // A measuring run on a worker reads the point: published whole.
    const std::shared_ptr<QorControlPrefs> prefs = editCurrentPrefs([](QorControlPrefs& edited) {
        UIValue rows[] = {
            boundUIValue(kUIDouble, "x_spinbutton", &edited.mat_thick_measuring_start_x, -DBL_MAX, DBL_MAX,
                         edited.length_units),
            boundUIValue(kUIDouble, "y_spinbutton", &edited.mat_thick_measuring_start_y, -DBL_MAX, DBL_MAX,
                         edited.length_units),
        };
        readCommittedUIValues(g_manual_controls_dialog, rows, int(std::size(rows)));
    });
    savePrefsOrTell(*prefs);
    // The material is measured again at the new point.
    if (const std::shared_ptr<Job> job = currentJob()) {
        job->n_measure_points = 0;
        if (job->cnc_program) {
            job->cnc_program->measure_points.clear();
        }
    }
}

void on_switch_to_jog_button_clicked(GtkButton*, gpointer) {
    if (g_manual_controls_dialog) {
        gtk_widget_hide(g_manual_controls_dialog);
    }
    gtk_main_iteration_do(FALSE);
    on_jog_button_clicked(nullptr, nullptr);
}

void on_escape_from_material_activate(GtkAction*, gpointer) {
    if (!g_controller || refusedWhileRunning()) {
        return;
    }
    const std::shared_ptr<Job> job = currentJob();
    const CncProgram* program = escapeProgram(job.get());
    if (!program) {
        return;
    }
    g_measure_length_request = false;
    // A controller whose driver chain could not be built has no board to reset or move.
    if (!g_controller->driver) {
        showRefusal("Error: Interface board not detected. Please check cablings !");
        return;
    }
    if (!resetBoard()) {
        showRefusal("Controller is running !");
        return;
    }
    if (controllerNotReady(true, true) || !g_controller) {
        return;
    }
    if (!escapeAlong(program->context.escape_vector)) {
        return;
    }
    g_controller->getPosition(g_head_position);
    g_worker_finished = true;
    onRefreshTimer(nullptr);
    // The stop keeps this position as the resume point and makes the machine home again.
    if (g_controller) {
        g_controller->emergencyStop();
    }
}
