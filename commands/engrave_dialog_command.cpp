/*
 * Takes an engraving from the operator's settings to the finished worker. The dialog is filled
 * from the preferences and read back into them, then the stored values and the image's frame
 * corners are checked, and only then may the machine home. startEngraving packs the image, corners
 * and preferences into a request on its own stack and posts the worker. It stays in a wait loop
 * until that worker has ended, because the worker uses the request by address. Meanwhile
 * g_engrave_progress carries the progress to the status bar.
 */
#include "commands/engrave_dialog_command.h"

#include "app/controller_not_ready.h"
#include "app/message_window.h"
#include "app/status_text.h"
#include "app/ui_value_row.h"
#include "app/work_area_frame_state.h"
#include "commands/command_refusals.h"
#include "commands/engrave_image.h"
#include "commands/engrave_worker.h"
#include "commands/homing_commands.h"
#include "commands/raster_engrave_math.h"
#include "commands/worker_handoff.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "dialogs/dialog_layout.h"
#include "dialogs/dialog_registry.h"
#include "dialogs/engrave_dialog.h"
#include "jobs/raster_image.h"

#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <memory>
#include <thread>

namespace {

// m/min shown, mm/s stored.
constexpr double kEngraveSpeedScale = 1000.0 / 60;
// Percent shown, fractions stored.
constexpr double kEngravePercentScale = 0.01;
// Used twice: as a field of the hand-off wait and as the pause of an idle pass in
// waitForEngraving.
constexpr int kEngraveIdleSleepMs = 25;

constexpr HandoffWait kEngraveWait{false,
                                   HandoffCondition::WorkerEnd,
                                   kEngraveIdleSleepMs,
                                   true,
                                   0,
                                   MessageClose::Ignored,
                                   "Error: Cannot start engrave thread."};

// A spin button's number, held to the spin button's own range.
UIValue engraveNumber(const char* name, double* field, double scale) {
    // The shown number times scale is the stored one: 6 m/min * 1000 / 60 is 100 mm/s, and 50
    // percent * 0.01 is 0.5. The bounds given here add no limit.
    return boundUIValue(kUIDouble, name, field, -DBL_MAX, DBL_MAX, scale);
}

UIValue engraveInteger(const char* name, int* field) {
    return boundUIValue(kUIInt, name, field, INT_MIN, INT_MAX);
}

// A radio button stands for its value; a check button (value -1) for on and off.
UIValue engraveChoice(UIValueKind kind, const char* name, void* field, int value) {
    // The range tells the two kinds apart: value 2 gives 2 .. 2, a radio button that stands for 2,
    // while -1 gives 0 .. 1, a check button.
    return boundUIValue(kind, name, field, value < 0 ? 0 : value, value < 0 ? 1 : value);
}

// One table serves both directions, so a row added here is both filled and read back. The rows
// hold addresses inside p, which must therefore outlive the call. Radio buttons of one group share
// a field, each with its own value.
void syncEngraveDialog(QorControlPrefs& p, bool fill) {
    const double length = p.length_units;
    UIValue rows[] = {
        engraveNumber("x_pos_spinbutton", &p.engrave_center.x, length),
        engraveNumber("y_pos_spinbutton", &p.engrave_center.y, length),
        engraveNumber("z_pos_spinbutton", &p.engrave_center.z, length),
        engraveNumber("x_dim_spinbutton", &p.engrave_dimensions.x, length),
        engraveNumber("y_dim_spinbutton", &p.engrave_dimensions.y, length),
        engraveNumber("z_dim_spinbutton", &p.engrave_dimensions.z, length),
        engraveNumber("rot_spinbutton", &p.engrave_rotation, 1),
        engraveNumber("step_spinbutton", &p.engrave_step, length),
        engraveNumber("speed_spinbutton", &p.engrave_speed, kEngraveSpeedScale),
        engraveNumber("spindle_spinbutton", &p.engrave_spindle_speed, 1),
        engraveNumber("intensity_spinbutton", &p.engrave_intensity, 1),
        engraveNumber("contrast_spinbutton", &p.engrave_contrast, kEngravePercentScale),
        engraveNumber("brightness_spinbutton", &p.engrave_brightness, kEngravePercentScale),
        engraveNumber("back_z_spinbutton", &p.engrave_back_z, length),
        engraveChoice(kUIInt, "milling_radiobutton", &p.engrave_mode, 1),
        engraveChoice(kUIInt, "laser_radiobutton", &p.engrave_mode, 0),
        engraveInteger("tool_spinbutton", &p.engrave_tool),
        engraveChoice(kUIBool, "unidirectional_radiobutton", &p.engrave_bidirectional, 0),
        engraveChoice(kUIBool, "bidirectional_radiobutton", &p.engrave_bidirectional, 1),
        engraveChoice(kUIInt, "mirror_none_radiobutton", &p.engrave_mirror, 0),
        engraveChoice(kUIInt, "mirror_x_radiobutton", &p.engrave_mirror, 1),
        engraveChoice(kUIInt, "mirror_y_radiobutton", &p.engrave_mirror, 2),
        engraveChoice(kUIInt, "mirror_both_radiobutton", &p.engrave_mirror, 3),
        engraveChoice(kUIBool, "invert_checkbutton", &p.engrave_invert, -1),
        engraveChoice(kUIBool, "keep_dim_checkbutton", &g_keep_engrave_dimensions, -1),
        UIValue{},
    };
    if (fill) {
        setUILabel(g_engrave_dialog, "units%d_label", p.lengthUnitName(), 5, 1);
        fillUIValues(g_engrave_dialog, rows, int(std::size(rows)));
    } else {
        readUIValues(g_engrave_dialog, rows, int(std::size(rows)));
    }
}

// The operator's answer: true for OK. Every answer but Cancel stores the dialog first.
bool runEngraveDialog() {
    if (!g_engrave_dialog) {
        g_engrave_dialog = create_engrave_dialog();
    }
    // Filled on every opening, not just the first: the dialog is only hidden at the end, and edits
    // given up with Cancel would otherwise show again.
    syncEngraveDialog(*currentPrefs(), true);
    // Starts as Apply so that the loop runs the dialog at least once.
    gint response = GTK_RESPONSE_APPLY;
    while (response == GTK_RESPONSE_APPLY) {
        response = gtk_dialog_run(GTK_DIALOG(g_engrave_dialog));
        // GTK_RESPONSE_NONE leaves the loop as Cancel does, before any widget is read.
        if (response == GTK_RESPONSE_CANCEL || response == GTK_RESPONSE_NONE) {
            break;
        }
        // Read into the record current now: a reload while the dialog was open replaced the one filled.
        editCurrentPrefs([](QorControlPrefs& edited) { syncEngraveDialog(edited, false); });
        g_save_on_exit = true;
        if (!g_keep_engrave_dimensions) {
            imageFrameCorners();
        }
    }
    gtk_widget_hide(g_engrave_dialog);
    return response == GTK_RESPONSE_OK;
}

// The limits themselves count as inside: with limit_max.x at 300, x = 300 passes and 300.1 does
// not.
bool engraveOutsideLimits(const point3d& p, const QorControlPrefs& prefs) {
    const point3d& lo = prefs.limit_min;
    const point3d& hi = prefs.limit_max;
    return p.x < lo.x || p.x > hi.x || p.y < lo.y || p.y > hi.y || p.z < lo.z || p.z > hi.z;
}

// The first check that fails, or none.
const char* failedEngraveCheck(const QorControlPrefs& p) {
    // The order decides which message the operator sees when several checks fail. The texts are
    // catalogue keys, which showRefusal translates, so they must stay as the catalogue has them.
    if (!g_engrave_image) {
        return "There is no image loaded";
    }
    if (p.engrave_mode == 1 && !p.enable_mode_3d) {
        return "Error: Z Axis / 3D Mode isn't enabled !";
    }
    if (p.engrave_mode == 0 && !p.enable_intensity) {
        return "Error: Laser Intensity isn't enabled !";
    }
    // Laser engraving needs an axis to carry the intensity; a negative index means that none is
    // set.
    if (p.engrave_mode == 0 && p.interp_intensity_axis < 0) {
        return "Error: Laser Intensity Interpolation disabled !";
    }
    if (p.engrave_back_z < p.limit_min.z || p.engrave_back_z > p.limit_max.z) {
        return "Error: Back Z coordinate outside working area !";
    }
    if (p.engrave_step < kEngraveMinStep) {
        return "Error: Invalid scan step !";
    }
    // The limits form a box, so straight edges between four corners inside it stay inside too, and
    // no other point needs a check.
    for (int i = 0; i < 4; ++i) {
        if (engraveOutsideLimits(g_image_frame_corners[i], p)) {
            return "Error: Image outside working area !";
        }
    }
    return nullptr;
}

void showEngraveProgress(int& shownPermille) {
    // Read once, so that the comparison and the text use the same value although the worker goes
    // on meanwhile.
    const double progress = g_engrave_progress;
    const int permille = int(std::floor(progress * 1000));
    // Skips passes without visible progress: 0.1234 and 0.1239 both give 123. As the caller starts
    // at 0, the "Engraving" text stays until the first tenth of a percent.
    if (permille == shownPermille) {
        return;
    }
    shownPermille = permille;
    char text[128];
    std::snprintf(text, sizeof text, catalogueText(kTextDomain, "Engraving Image - %4.1lf%%"),
                  progress * 100);
    setStatusText(text);
}

// The GUI stays alive until the worker has handed the controller back and ended.
void waitForEngraving(const WorkerTicket& ticket) {
    bool messageHidden = false;
    int shownPermille = 0;
    for (;;) {
        const bool started = isWorkerStarted();
        // All three must hold: the worker has started, it has ended, and the controller is no
        // longer marked running. Leaving earlier would let startEngraving return while the worker
        // still uses its request.
        if (started && workerEnded(ticket) && !(g_controller && g_controller->running)) {
            break;
        }
        runWaitPass();
        // The "Preparing raster data" message goes away once, on the first pass that finds the
        // worker started.
        if (started && !messageHidden) {
            hideMessage();
            messageHidden = true;
        }
        // Sleeps only when no event waits, so that pending input is handled at once while an idle
        // loop does not keep the processor busy.
        if (!gtk_events_pending()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kEngraveIdleSleepMs));
        }
        showEngraveProgress(shownPermille);
    }
}

void startEngraving() {
    // Lives on this stack frame and is handed over by address, so this function must not return
    // before the worker has ended.
    EngraveRequest request;
    request.image = g_engrave_image;
    // The corners are copied, so a later change of the global ones does not reach the running job.
    for (int i = 0; i < 4; ++i) {
        request.frame.corners[i] = g_image_frame_corners[i];
    }
    request.prefs = currentPrefs();
    // Set before the worker is posted, since the GUI stays alive during the wait and other
    // commands can come in.
    g_engraving = true;
    WorkerTicket ticket;
    if (postHandoffWorker(engraveImageThread, &request, kEngraveWait, ticket)) {
        setStatusText(catalogueText(kTextDomain, "Engraving"));
        showMessage(catalogueText(kTextDomain, "Preparing raster data"), true, false, false);
        waitForEngraving(ticket);
        refusalTold();
    }
    // Reached whether or not the worker was posted, so a refused start leaves no mark, progress or
    // status text behind.
    g_engraving = false;
    g_engrave_progress = 0;
    setStatusText(nullptr);
}

}  // namespace

void on_engrave_image_activate(GtkAction*, gpointer) {
    if (!g_controller || refusedWhileEngraving()) {
        return;
    }
    if (currentPrefs()->shared_wa_enabled) {
        showRefusal("Operation disabled with shared-workarea/multi-heads !");
        return;
    }
    if (!runEngraveDialog()) {
        return;
    }
    // Asks for the preferences again, because the dialog has just edited them.
    if (const char* failure = failedEngraveCheck(*currentPrefs())) {
        showRefusal(failure);
        return;
    }
    // Comes last because homing moves the machine: a setting that fails a check is refused before
    // anything moves.
    if (homedWhenLostAndReady()) {
        startEngraving();
    }
}
