#include "commands/teach_in.h"

#include "app/status_text.h"
#include "commands/gcode_command.h"
#include "commands/jog_mode.h"
#include "commands/teach_in_alignment.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "dialogs/dialog_layout.h"
#include "dialogs/dialog_registry.h"
#include "geometry/angles.h"
#include "geometry/point_math.h"
#include "jobs/replacing_file.h"
#include "platform/program_log.h"

#include <gdk/gdkkeysyms.h>

#include <cstdio>
#include <string>

namespace {

constexpr double kTaughtMark = 1;
// The line G offers goes to the last point's X and Y and to its Z, which holds the mark (1.000); the
// operator sees the line and may change it before it runs.
constexpr const char* kTeachReturnWithTool = "T%dM6 M3 M10 G1X%.3lfY%.3lfZ%.3lfF%lg";
constexpr const char* kTeachReturn = "G1X%.3lfY%.3lfZ%.3lfF%lg";

// The six axes as a file or the log shows them: linear in mm, rotary in degrees.
struct TeachAxes {
    double values[6];
};

TeachAxes teachAxes(const PathPoint& p) {
    return {{p.x, p.y, p.z, p.a * kDegreesPerRadian, p.b * kDegreesPerRadian, p.c * kDegreesPerRadian}};
}

void logJogPoint(const TeachAxes& at) {
    const double* v = at.values;
    std::fprintf(g_log_file, "JOG X%08.3lf Y%08.3lf Z%08.3lf A%08.3lf B%08.3lf C%08.3lf\n", v[0], v[1], v[2],
                 v[3], v[4], v[5]);
    std::fflush(g_log_file);
}

// A folder where the file cannot be made is passed over in silence: the point is still taught.
void writeJogPositionFile(const TeachAxes& at) {
    static constexpr char kLetters[] = "XYZABC";
    ReplacingFile file(kJogPositionFile);
    if (!file.stream()) {
        return;
    }
    for (int i = 0; i < 6; ++i) {
        std::fprintf(file.stream(), "#%d=%08.3lf (%c)\n", 200 + i, at.values[i], kLetters[i]);
    }
    file.commit();
}

TeachKeyEnd teachPoint() {
    const PathPoint at = teachHeadPosition();
    const TeachAxes axes = teachAxes(at);
    logJogPoint(axes);
    writeJogPositionFile(axes);
    const int taught = taughtPointCount();
    if (taught > 0 &&
        point_math::xyDistance(g_taught_points[taught - 1], point_math::flat(xyz(at))) < kTeachPointSpacing) {
        return TeachKeyEnd::Handled;
    }
    g_taught_points[taught] = {at.x, at.y, kTaughtMark};
    g_last_taught_point = g_taught_points[taught];
    char status[32];
    std::snprintf(status, sizeof status, "Jog %d Point", taught + 1);
    setStatusText(status);
    if (taught + 1 == kTaughtPointSlots) {
        threePointCenter();
    }
    return TeachKeyEnd::GoOn;
}

// gCode 0 (S) or 1 (s). A file that cannot be opened is passed over in silence.
TeachKeyEnd teachProgramLine(int gCode) {
    const TeachAxes at = teachAxes(teachHeadPosition());
    FILE* file = std::fopen(kTeachingFile, "a");
    if (!file) {
        return TeachKeyEnd::GoOn;
    }
    const double* v = at.values;
    std::fprintf(file, "G%d X%08.3lf Y%08.3lf Z%08.3lf A%08.3lf B%08.3lf C%08.3lf\n", gCode, v[0], v[1], v[2],
                 v[3], v[4], v[5]);
    std::fclose(file);
    setStatusText(catalogueText(kTextDomain, "Add Teaching Point"));
    return TeachKeyEnd::GoOn;
}

// The one-line program back to the last taught point, at manual_speed in mm/min.
std::string teachReturnLine(int tool) {
    const double feed = currentPrefs()->manual_speed * 60 / 1000 * 1000;
    const point3d& p = g_last_taught_point;
    char line[256];
    if (tool > 0) {
        std::snprintf(line, sizeof line, kTeachReturnWithTool, tool, p.x, p.y, p.z, feed);
    } else {
        std::snprintf(line, sizeof line, kTeachReturn, p.x, p.y, p.z, feed);
    }
    return line;
}

// Jog mode ends before the line is offered: the G-code command moves on a worker of its own.
TeachKeyEnd teachGoBack() {
    const PathPoint at = teachHeadPosition();
    if (g_last_taught_point.x > currentPrefs()->limit_max.x ||
        point_math::xyDistance(g_last_taught_point, point_math::flat(xyz(at))) < kTeachPointSpacing) {
        return TeachKeyEnd::Handled;
    }
    const std::string line = teachReturnLine(g_controller->currentTool);
    gtk_widget_hide(g_jog_dialog);
    endJogWorker();
    on_execute_gcode_activate(nullptr, const_cast<char*>(line.c_str()));
    clearTaughtPoints();
    return TeachKeyEnd::GoOn;
}

}  // namespace

int taughtPointCount() {
    int count = 0;
    while (count < kTaughtPointSlots && g_taught_points[count].z != 0) {
        ++count;
    }
    return count;
}

void clearTaughtPoints() {
    for (point3d& point : g_taught_points) {
        point.z = 0;
    }
}

PathPoint teachHeadPosition() {
    return g_controller->currentView().position;
}

int teachOriginSystem() {
    const int chosen = currentPrefs()->default_coordsys;
    return chosen >= 1 && chosen <= 6 ? chosen : 1;
}

bool isTeachKey(guint keyval) {
    switch (gdk_keyval_to_lower(keyval)) {
        case GDK_p:
        case GDK_s:
        case GDK_g:
        case GDK_l:
        case GDK_r:
            return true;
        default:
            return false;
    }
}

TeachKeyEnd teachKeyReleased(guint keyval, guint state) {
    const bool control = state & GDK_CONTROL_MASK;
    switch (keyval) {
        case GDK_P:
        case GDK_p:
            return teachPoint();
        case GDK_S:
            return teachProgramLine(0);
        case GDK_s:
            return teachProgramLine(1);
        case GDK_G:
        case GDK_g:
            return teachGoBack();
        case GDK_L:
        case GDK_l:
            return control ? teachLShapeCorner() : TeachKeyEnd::GoOn;
        case GDK_R:
        case GDK_r:
            if (control) {
                return teachRotationAboutOrigin();
            }
            return state & GDK_SHIFT_MASK ? teachVectorAngle() : TeachKeyEnd::GoOn;
        default:
            return TeachKeyEnd::GoOn;
    }
}
