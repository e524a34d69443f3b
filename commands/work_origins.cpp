/*
 * Carries work origins between the jog dialog's fields, the preferences and the loaded job. A take
 * button changes fields only, so nothing is in force until OK reads all six systems, puts them
 * into the preferences and hands the job the replaced values. Fields show the operator's length
 * unit while the stored origins are in millimetres, so a read multiplies by length_units and a
 * write divides by it.
 */
#include "commands/work_origins.h"

#include "app/controller_not_ready.h"
#include "app/message_window.h"
#include "app/widget_lookup.h"
#include "commands/jog_mode.h"
#include "commands/tcp_jog.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "control/path_point.h"
#include "dialogs/dialog_registry.h"
#include "jobs/job.h"
#include "platform/program_log.h"
#include "settings/prefs_save_report.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr int kFirstOriginCode = 54;  // G54 is work origin 1
constexpr int kWorkOrigins = 6;
constexpr int kCoordsysEntries = kWorkOrigins + 1;  // entry 0 is never changed here
// A system whose X, Y, Z moved less than this in sum (mm) is not worth a save.
constexpr double kOriginSaveThreshold = 1e-6;

struct OriginAxis {
    const char* suffix;
    double point3d::*field;
    double PathPoint::*position;
};
// The order is tied to the letters' axis bits: entry i is taken when bit i is set, so X must stay
// first and Z last.
constexpr OriginAxis kOriginAxes[] = {
    {"x", &point3d::x, &PathPoint::x}, {"y", &point3d::y, &PathPoint::y}, {"z", &point3d::z, &PathPoint::z}};

// What an origin button's letter takes into its system's fields: the axes (bits 0..2 for X, Y, Z),
// either the position itself or the middle between the position and the field.
struct OriginLetter {
    char letter;
    unsigned axes;
    bool middle;
};
constexpr OriginLetter kOriginLetters[] = {
    {'g', 0b111, false}, {'x', 0b001, false}, {'y', 0b010, false},
    {'z', 0b100, false}, {'m', 0b001, true},  {'n', 0b010, true},
};

// Null when the dialog has no such widget: takeOrigin then skips the axis, and jogOriginFields
// leaves it at 0.
GtkSpinButton* originField(int system, const OriginAxis& axis) {
    char name[32];
    std::snprintf(name, sizeof name, "orig%d_%s", system, axis.suffix);
    GtkWidget* widget = lookup_widget(g_jog_dialog, name);
    return widget ? GTK_SPIN_BUTTON(widget) : nullptr;
}

const OriginLetter* originLetter(char letter) {
    for (const OriginLetter& row : kOriginLetters) {
        if (row.letter == letter) {
            return &row;
        }
    }
    return nullptr;
}

void takeOrigin(int system, const OriginLetter& row, const PathPoint& position, double lengthUnits) {
    for (size_t i = 0; i < std::size(kOriginAxes); ++i) {
        GtkSpinButton* field = originField(system, kOriginAxes[i]);
        if (!field || !(row.axes & (1u << i))) {
            continue;
        }
        const double current = position.*kOriginAxes[i].position;
        const double typed = gtk_spin_button_get_value(field) * lengthUnits;
        // With m, one edge taken by x and the head moved to the other edge give the centre: at 100
        // mm with the field at 2 and length_units 10, (100 + 20) / 2 = 60 mm, shown as 6.
        gtk_spin_button_set_value(field, (row.middle ? (current + typed) / 2 : current) / lengthUnits);
    }
}

double movedBy(const point3d& a, const point3d& b) {
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z);
}

}  // namespace

point3d jogOriginFields(int system, bool commitTyped) {
    const double lengthUnits = currentPrefs()->length_units;
    point3d origin{};
    for (const OriginAxis& axis : kOriginAxes) {
        if (GtkSpinButton* field = originField(system, axis)) {
            if (commitTyped) {
                gtk_spin_button_update(field);
            }
            origin.*axis.field = gtk_spin_button_get_value(field) * lengthUnits;
        }
    }
    return origin;
}

void on_origin_button_clicked(GtkButton* button, gpointer) {
    const char* name = gtk_widget_get_name(GTK_WIDGET(button));
    if (!g_controller || !g_jog_dialog || controllerNotReady(false, true) || !name || !*name) {
        return;
    }
    // Origins are taken only with the tool shown in the dialog actually selected.
    if (chosenHeadTool() != g_controller->currentTool) {
        showMessage("Please activate the selected tool !", true, true, false);
        return;
    }
    char letter = 0;
    int code = 0;
    if (std::sscanf(name, "button_%c%d", &letter, &code) != 2) {
        std::fprintf(g_log_file, "Error: button name = '%s'\n", name);
        return;
    }
    // "button_x55" gives letter x and code 55, hence system 55 - 53 = 2.
    const int system = code - (kFirstOriginCode - 1);
    const OriginLetter* row = originLetter(letter);
    if (system < 1 || system > kWorkOrigins || !row) {
        return;
    }
    // A local copy, so that adding the TCP offset leaves the controller's own position as it is.
    PathPoint position = g_controller->currentView().position;
    addTcpOffset(position);
    takeOrigin(system, *row, position, currentPrefs()->length_units);
}

void on_okbutton5_clicked(GtkButton*, gpointer) {
    if (!g_jog_dialog) {
        return;
    }
    point3d typed[kCoordsysEntries]{};
    for (int system = 1; system <= kWorkOrigins; ++system) {
        typed[system] = jogOriginFields(system, true);
    }
    point3d previous[kCoordsysEntries];
    bool moved = false;
    // A running program or the command server may read the origins meanwhile: published whole.
    const std::shared_ptr<QorControlPrefs> prefs = editCurrentPrefs([&](QorControlPrefs& edited) {
        // Taken inside the edit and before the overwrite, so these are exactly the values being
        // replaced. Entry 0 is copied too, since the comparison and the job take the whole table.
        std::copy(edited.cnc_coordsys, edited.cnc_coordsys + kCoordsysEntries, previous);
        for (int system = 1; system <= kWorkOrigins; ++system) {
            edited.cnc_coordsys[system] = typed[system];
            moved = moved || movedBy(typed[system], previous[system]) >= kOriginSaveThreshold;
        }
    });
    const std::shared_ptr<Job> job = currentJob();
    // Any difference in the bytes moves the job, even one too small to be saved: a shift of 1e-7
    // mm reaches the job while moved stays false. The preferences already hold the new origins
    // here, so the job is given the old ones.
    if (job && std::memcmp(previous, prefs->cnc_coordsys, sizeof previous) != 0) {
        job->applyWorkOrigins(previous);
    }
    if (moved) {
        savePrefsOrTell(*prefs);
    }
    if (job) {
        job->changed = true;
    }
    gtk_widget_hide(g_jog_dialog);
}
