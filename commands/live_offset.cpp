/*
 * Lets the operator correct the tool's path by hand, in height and sideways, from two small
 * dialogs. The menu handlers either refuse with a message or show their dialog. A Z button adds a
 * signed step to the controller's correction target and then raises a flag for the motion; a side
 * button works out a new radial value, which one setter limits, stores and displays. Keys a dialog
 * does not use go on to the main window's handler.
 */
#include "commands/live_offset.h"

#include "app/dialog_entries.h"
#include "app/message_window.h"
#include "app/window_placement.h"
#include "app/work_area_view.h"
#include "commands/command_refusals.h"
#include "commands/main_window_controls.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "dialogs/dialog_registry.h"
#include "dialogs/live_adjust_dialogs.h"
#include "jobs/job.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr double kDefaultZStep = 0.25;  // mm
constexpr int kFastZSteps = 4;          // a "fast" button moves this many steps at once
constexpr double kRadialStep = 0.05;    // mm
constexpr double kRadialLimit = 0.5;    // mm either way

// The pointer comes by reference so that the first call fills the caller's global; later calls
// show that same dialog again.
GtkWidget* liveShownDialog(GtkWidget*& dialog, GtkWidget* (*create)()) {
    if (!dialog) {
        dialog = create();
    }
    gtk_widget_show(dialog);
    return dialog;
}

// Moves the live Z target by steps of the configured size toward the material (+1) or away (-1),
// unless the head would then stand outside the Z range.
void stepLiveZ(GtkButton* button, double towardMaterial) {
    if (!g_controller) {
        return;
    }
    QorControl& controller = *g_controller;
    const std::shared_ptr<QorControlPrefs> prefs = currentPrefs();
    const char* name = gtk_widget_get_name(GTK_WIDGET(button));
    // Fast and normal buttons share a handler, so the widget's name decides the size: at the
    // default step a fast button moves 4 x 0.25 = 1 mm.
    const bool fast = name && std::strncmp(name, "fast", 4) == 0;
    const double step = zAdjustStep() * (fast ? kFastZSteps : 1);
    const double change =
        towardMaterial * zDownDirection(prefs->home_pos.z, prefs->limit_min.z, prefs->limit_max.z) * step;
    PathPoint head;
    controller.getPosition(head);
    // A step that would overshoot is dropped whole, not shortened: at Z -99.5 with a lower limit
    // of -100, a change of -1 leaves the target as it was.
    const double looked = head.z + change;
    if (looked < prefs->limit_min.z || looked > prefs->limit_max.z) {
        return;
    }
    controller.correctionTarget.z += change;
    // The motion reads the target once it sees the flag.
    controller.correctionPending.store(true, std::memory_order_release);
}

void setRadialAdjustment(double value) {
    if (g_controller) {
        // From zero, ten clicks of 0.05 mm reach the limit, and further ones the same way stay
        // there.
        g_controller->radialAdjustment = std::clamp(value, -kRadialLimit, kRadialLimit);
        updateRadialAdjustmentEntry();
    }
}

// A focused entry keeps its keys (typing, cursor keys); the rest act as in the main window.
gboolean forwardLiveDialogKey(GtkWidget* dialog, GdkEventKey* event) {
    if (gtk_window_propagate_key_event(GTK_WINDOW(dialog), event)) {
        return TRUE;
    }
    return on_main_window_key_press_event(dialog, event, nullptr);
}

// Returns true once it has told the operator why. The first failing check ends the search, so with
// no job loaded only the job message appears.
bool radialAdjustmentRefused(const QorControlPrefs& prefs) {
    const std::shared_ptr<Job> job = currentJob();
    if (!job || job->state == kJobEmpty) {
        showRefusal("There is no current Job !");
        return true;
    }
    if (!g_controller || !g_controller->running) {
        // This text was never in the catalogue.
        showMessage("Controller isn't running !", false, true, false);
        return true;
    }
    if (prefs.spline_interpolator) {
        showRefusal("Radial Adjustment not available in Spline Interpolation Mode.");
        return true;
    }
    return false;
}

}  // namespace

double zAdjustStep() {
    const char* text = std::getenv("QORCONTROL_Z_ADJUST_STEP");
    if (!text) {
        return kDefaultZStep;
    }
    // strtod reads a leading number, so "0.5mm" gives 0.5, while text without one gives 0 and
    // falls back to the default. It also accepts "inf" and "nan", hence the finite test.
    const double step = std::strtod(text, nullptr);
    return std::isfinite(step) && step > 0 ? step : kDefaultZStep;
}

double zDownDirection(double homeZ, double minZ, double maxZ) {
    // With home at 0 and a range of -100 to 0 the distances are 0 and 100, so down is -1. Equal
    // distances also give -1.
    return std::fabs(homeZ - maxZ) > std::fabs(homeZ - minZ) ? 1 : -1;
}

void on_manual_z_adjustment_activate(GtkAction*, gpointer) {
    const std::shared_ptr<QorControlPrefs> prefs = currentPrefs();
    if (prefs->spline_interpolator) {
        showRefusal("Manual Z Adjustment not available in Spline Interpolation Mode.");
        return;
    }
    if (!prefs->enable_mode_3d) {
        showRefusal("Error: Z Axis / 3D Mode isn't enabled !\n");
        return;
    }
    liveShownDialog(g_manual_offset_dialog, create_manual_offset_dialog);
    updateZOffsetEntry();
}

void on_down_button_clicked(GtkButton* button, gpointer) {
    stepLiveZ(button, +1);
}

void on_up_button_clicked(GtkButton* button, gpointer) {
    stepLiveZ(button, -1);
    updateZOffsetEntry();
}

void on_manual_radial_adjustment_activate(GtkAction*, gpointer) {
    if (radialAdjustmentRefused(*currentPrefs())) {
        return;
    }
    presentNearWindow(liveShownDialog(g_radial_adjustment_dialog, create_radial_adjustment_dialog),
                      g_main_window);
    updateRadialAdjustmentEntry();
}

void on_left_button_clicked(GtkButton*, gpointer) {
    // The setter checks the controller too, but the current value is read here before the setter
    // runs.
    if (g_controller) {
        setRadialAdjustment(g_controller->radialAdjustment - kRadialStep);
    }
}

void on_right_button_clicked(GtkButton*, gpointer) {
    if (g_controller) {
        setRadialAdjustment(g_controller->radialAdjustment + kRadialStep);
    }
}

void on_clear_button_clicked(GtkButton*, gpointer) {
    setRadialAdjustment(0);
}

gboolean on_manual_offset_dialog_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer) {
    return forwardLiveDialogKey(widget, event);
}

gboolean on_radial_adjustment_dialog_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer) {
    return forwardLiveDialogKey(widget, event);
}
