#include "commands/workpiece_rotation.h"

#include "app/message_window.h"
#include "app/thread_hooks.h"
#include "app/work_area_view.h"
#include "commands/command_refusals.h"
#include "commands/operator_prompts.h"
#include "config/qorcontrol_prefs.h"
#include "control/control_axis.h"
#include "control/controller.h"
#include "dialogs/dialog_layout.h"
#include "dialogs/dialog_registry.h"
#include "dxfblocks/insert_matrices.h"
#include "geometry/angles.h"
#include "jobs/job.h"
#include "platform/program_log.h"
#include "program/action_context.h"
#include "program/cnc_program.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

WorkFrame g_stored_workpiece_frame;

namespace {

// The frame only turns about Z, and never by more than this from an axis direction.
constexpr double kRotationLimit = 15;  // degrees
// A direction computed from a turn of exactly the limit may come out a rounding error beyond it.
constexpr double kRotationSlack = 1e-9;  // degrees
constexpr double kRotationReferences[] = {0, 180, 90, -90, -180};
// How far the second point of an entered angle lies from the centre, mm.
constexpr double kRotationArm = 100;

void rotationMessage(bool jogShown, const char* text) {
    JogDialogAside aside(jogShown);
    showMessage(catalogueText(kTextDomain, text), false, true, false);
}

int rotationQuestion(bool jogShown, const std::string& text) {
    JogDialogAside aside(jogShown);
    return askQuestion(text.c_str());
}

// A program job whose program moves an enabled rotary axis: the frame cannot turn those moves.
bool rotationMovesRotaryAxis(const Job* job) {
    if (!job || !job->cnc_program) {
        return false;
    }
    return (currentPrefs()->enable_a_axis && job->usesAxisA()) ||
           (currentPrefs()->enable_b_axis && job->usesAxisB()) ||
           (currentPrefs()->enable_orient && job->usesAxisC());
}

// The turn from the nearest axis direction within the limit, in degrees; false when there is none.
bool rotationTurnFromAxis(double direction, double* turn) {
    for (double reference : kRotationReferences) {
        if (std::fabs(direction - reference) <= kRotationLimit + kRotationSlack) {
            *turn = direction - reference;
            return true;
        }
    }
    return false;
}

// A counter-clockwise turn by degrees about centre; an "L Shape" measurement puts the program's own
// origin on the centre instead of turning about it.
WorkFrame rotationFrame(double degrees, const point3d& centre, bool programOriginAtCentre) {
    const Matrix4 rotation = dxfTurnAboutZ(degrees);
    point3d axes[3];
    const point3d units[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int i = 0; i < 3; ++i) {
        rotation.transformPoint(axes[i], units[i]);
    }
    const point3d origin = programOriginAtCentre ? point3d{0, 0, 0} : centre;
    return WorkFrame(origin, centre, axes[0], axes[1], axes[2]);
}

void rotationInstall(const WorkFrame& frame) {
    setWorkpieceFrame(std::make_shared<const WorkFrame>(frame));
    redrawWorkArea(nullptr, nullptr, nullptr);
}

// A frame file holds numbers the machine would move by: anything not finite, or an axis without a
// direction, is no frame.
bool rotationFrameUsable(const WorkFrame& frame) {
    const double values[15] = {frame.X0,   frame.Y0,  frame.Z0,  frame.OffX, frame.OffY,
                               frame.OffZ, frame.VxX, frame.VxY, frame.VxZ,  frame.VyX,
                               frame.VyY,  frame.VyZ, frame.VzX, frame.VzY,  frame.VzZ};
    for (double value : values) {
        if (!std::isfinite(value)) {
            return false;
        }
    }
    auto hasLength = [](double x, double y, double z) { return std::sqrt(x * x + y * y + z * z) > 1e-6; };
    return hasLength(frame.VxX, frame.VxY, frame.VxZ) && hasLength(frame.VyX, frame.VyY, frame.VyZ) &&
           hasLength(frame.VzX, frame.VzY, frame.VzZ);
}

void rotationReadStoredFrame() {
    WorkFrame read;
    g_stored_workpiece_frame =
        read.readFile(kWorkpieceFrameFile) && rotationFrameUsable(read) ? read : WorkFrame();
}

// Where the tool stands in work coordinates: each axis's steps less the head offset.
point3d rotationCurrentPosition(const QorControl& controller) {
    auto at = [&](ControlAxisIndex i) {
        return double(controller.axes[i]->position) * controller.axes[i]->stepDistance;
    };
    return {at(kAxisX) - controller.toolOffset.x, at(kAxisY) - controller.toolOffset.y,
            at(kAxisZ) - controller.toolOffset.z};
}

// The work origin of default_coordsys (G54 when it names none), with its description.
point3d rotationWorkOrigin(std::string* description) {
    const int chosen = currentPrefs()->default_coordsys;
    const int system = chosen >= 1 && chosen <= 6 ? chosen : 1;
    *description = "G" + std::to_string(system + 53) + " Origin";
    return currentPrefs()->cnc_coordsys[system];
}

}  // namespace

JogDialogAside::JogDialogAside(bool jogShown) : jogShown_(jogShown) {
    if (jogShown_) {
        gtk_widget_hide(g_jog_dialog);
    }
}

JogDialogAside::~JogDialogAside() {
    if (jogShown_ && g_jog_dialog) {
        gtk_window_set_keep_above(GTK_WINDOW(g_jog_dialog), TRUE);
        gtk_widget_show(g_jog_dialog);
    }
}

bool applyWorkpieceRotation(const point3d& first, const point3d& second, const char* description) {
    if (!description) {
        description = "";
    }
    const double dx = second.x - first.x, dy = second.y - first.y;
    const double direction = dx == 0 && dy == 0 ? 0 : std::atan2(dy, dx) * kDegreesPerRadian;
    const bool jogShown = isJogDialogVisible();
    if (rotationMovesRotaryAxis(currentJob().get())) {
        rotationMessage(jogShown, "Function not implemented with ABC Axis enabled !");
        return false;
    }
    double turn = 0;
    if (!rotationTurnFromAxis(direction, &turn)) {
        rotationMessage(jogShown, "Error: Workpiece rotation limited to +/- 15 Degress.");
        return false;
    }
    const std::string question =
        catalogueFormatted("Apply Workpiece Rotation (%s): %6.3lfDeg. over X%08.3lf Y%08.3lf ?", description,
                           turn, first.x, first.y);
    if (rotationQuestion(jogShown, question) == 0) {
        return false;
    }
    std::fprintf(g_log_file, "Workpiece Rotation (%s): %8.5lfDeg. over X%08.3lf Y%08.3lf\n", description,
                 turn, first.x, first.y);
    std::fflush(g_log_file);
    const WorkFrame frame = rotationFrame(turn, first, std::strstr(description, "L Shape") != nullptr);
    editCurrentPrefs([turn](QorControlPrefs& prefs) { prefs.workpiece_rotation = turn; });
    g_stored_workpiece_frame = frame;
    g_stored_workpiece_frame.writeFile(kWorkpieceFrameFile);
    rotationInstall(frame);
    return true;
}

void on_clear_workpiece_rotation_activate(GtkAction*, gpointer) {
    if (!workpieceFrame()) {
        return;
    }
    const bool jogShown = isJogDialogVisible();
    setWorkpieceFrame(nullptr);
    redrawWorkArea(nullptr, nullptr, nullptr);
    rotationMessage(jogShown, "Workpiece Rotation Cleared");
}

void on_repeat_workpiece_rotation_activate(GtkAction*, gpointer) {
    const bool jogShown = isJogDialogVisible();
    if (g_stored_workpiece_frame.isIdentity()) {
        rotationReadStoredFrame();
    }
    const std::shared_ptr<Job> job = currentJob();
    if (!job || !job->cnc_program || g_stored_workpiece_frame.isIdentity()) {
        rotationMessage(jogShown, "Cannot repeat workpiece rotation !");
        return;
    }
    if (rotationMovesRotaryAxis(job.get())) {
        rotationMessage(jogShown, "Function not implemented with ABC Axis enabled !");
        return;
    }
    rotationInstall(g_stored_workpiece_frame);
}

void on_workpiece_rotation_coordsys_activate(GtkAction*, gpointer data) {
    const bool aboutWorkOrigin = GPOINTER_TO_INT(data) == 0;
    if (!aboutWorkOrigin && !g_controller) {
        return;
    }
    double angle = currentPrefs()->workpiece_rotation;
    if (!askDouble(catalogueText(kTextDomain, "Please Enter Rotation Angle (deg) ?"), &angle)) {
        return;
    }
    // The prompt's loop may have replaced the controller meanwhile.
    if (!aboutWorkOrigin && !g_controller) {
        return;
    }
    std::string description = "Curr Pos";
    const point3d centre =
        aboutWorkOrigin ? rotationWorkOrigin(&description) : rotationCurrentPosition(*g_controller);
    const double a = -angle * kRadiansPerDegree;
    const point3d second = {centre.x + kRotationArm * std::sin(a), centre.y + kRotationArm * std::cos(a),
                            centre.z};
    applyWorkpieceRotation(centre, second, description.c_str());
}
