/*
 * Turns the controller's position into the texts and colours of the main window's entries. The
 * position is first kept unchanged in g_head_position; a copy is then moved to the tool point and
 * reduced by the work origin, where those modes apply, and converted to display units only as it
 * is written. The steps in between therefore count in millimetres and radians. The two modes are
 * shared flags, and the refresh itself switches the tool-point one off when it no longer applies.
 */
#include "app/coordinate_display.h"

#include "app/coordinate_display_units.h"
#include "app/coordinate_display_widgets.h"
#include "app/work_area_frame_state.h"
#include "app/work_area_view.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "jobs/job.h"
#include "program/cnc_program.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int kMainCoordinateEntries = 6;
constexpr int kFirstCoordSystem = 1, kLastCoordSystem = 6;

struct MainTextColours {
    GdkColor black, green, blue;
};

// Empty until a refresh first finds a chain; until then colourLengths leaves the entries in the
// colours they have.
std::optional<MainTextColours> g_main_text_colours;

// The order is fixed: showLengths and colourLengths take 0 to 2 as X, Y, Z, and showAngles takes 3
// to 5 as A, B, C.
const std::vector<GtkWidget*>& mainCoordinateEntries() {
    static KeptWidgets entries({"coord_x_entry", "coord_y_entry", "coord_z_entry", "coord_a_entry",
                                "coord_b_entry", "coord_c_entry"});
    return entries.of(g_main_window);
}

void allocateMainTextColours() {
    if (!g_main_text_colours) {
        g_main_text_colours = MainTextColours{allocatedColour(g_main_window, 0, 0, 0),
                                              allocatedColour(g_main_window, 0, 65535, 0),
                                              allocatedColour(g_main_window, 0, 0, 65535)};
    }
}

// The work coordinate system in force: the program's current one, else the job's work offset; 0 when
// none. Read while the worker may change it, as the display only lags a refresh behind.
int workCoordSystem(const Job& job) {
    return job.cnc_program ? job.cnc_program->context.coord_system : job.current_work_offset;
}

// The system's number indexes cnc_coordsys directly. A number outside 1 to 6, such as the 0 for
// none, leaves the point as it is, and the angles are never shifted.
void subtractWorkOrigin(PathPoint& p, const Job& job, const QorControlPrefs& prefs) {
    const int system = workCoordSystem(job);
    if (system >= kFirstCoordSystem && system <= kLastCoordSystem) {
        p.x -= prefs.cnc_coordsys[system].x;
        p.y -= prefs.cnc_coordsys[system].y;
        p.z -= prefs.cnc_coordsys[system].z;
    }
}

void setCoordinateText(GtkWidget* entry, const char* format, double value) {
    if (entry) {
        char text[64];
        std::snprintf(text, sizeof text, format, value);
        gtk_entry_set_text(GTK_ENTRY(entry), text);
    }
}

// With units of 25.4, a p.x of 50.8 reads 2.000, or +2.000 in parentheses when relative.
void showLengths(const std::vector<GtkWidget*>& entries, const PathPoint& p, bool relative, double units) {
    const char* format = relative ? "(%+8.3lf)" : "%9.3lf";
    setCoordinateText(entries[0], format, displayLength(p.x, units));
    setCoordinateText(entries[1], format, displayLength(p.y, units));
    setCoordinateText(entries[2], format, displayLength(p.z, units));
}

// An axis that is not enabled keeps whatever its entry held. The spline interpolator silences A
// and B but not C.
void showAngles(const std::vector<GtkWidget*>& entries, const PathPoint& p, const QorControlPrefs& prefs) {
    if (prefs.enable_a_axis && !prefs.spline_interpolator) {
        setCoordinateText(entries[3], "%6.2lf", displayDegrees(p.a));
    }
    if (prefs.enable_b_axis && !prefs.spline_interpolator) {
        setCoordinateText(entries[4], "%6.2lf", displayDegrees(p.b));
    }
    if (prefs.enable_orient) {
        setCoordinateText(entries[5], "%6.2lf", displayDegrees(p.c));
    }
}

// Green for the tool point, blue for machine axes under a chain, black without one.
void colourLengths(const std::vector<GtkWidget*>& entries, bool hasChain) {
    if (!g_main_text_colours) {
        return;
    }
    const GdkColor& colour = g_show_tcp_coords ? g_main_text_colours->green
                             : hasChain        ? g_main_text_colours->blue
                                               : g_main_text_colours->black;
    for (int i = 0; i < 3; ++i) {
        if (entries[i]) {
            // GTK keeps one text colour per widget state, so the colour is set for the state the
            // entry is in now.
            gtk_widget_modify_text(entries[i], GtkStateType(GTK_WIDGET_STATE(entries[i])), &colour);
        }
    }
}

}  // namespace

void updateMainCoordinates() {
    if (!g_main_window || !g_controller) {
        return;
    }
    // Chain, preferences and job are each taken once and held, so the whole refresh works on the
    // same objects.
    const std::shared_ptr<DhChain> chain = tcpChain();
    if (chain) {
        allocateMainTextColours();
    }
    g_head_position = g_controller->currentView().position;
    const std::shared_ptr<QorControlPrefs> prefs = currentPrefs();
    const std::shared_ptr<Job> job = currentJob();
    const bool jobRunning = job && g_controller->running && job->state == kJobExecuting;
    const std::vector<GtkWidget*>& entries = mainCoordinateEntries();
    PathPoint shown = g_head_position;
    bool showXyz = true;
    if (g_show_tcp_coords && !(jobRunning && chain)) {
        // The tool point means something only while the program's kinematics move it.
        g_show_tcp_coords = false;
        // X, Y and Z keep their texts for this refresh; the next one finds the flag off and writes
        // the machine position.
        showXyz = false;
    } else if (g_show_tcp_coords) {
        // This branch needs jobRunning, so job is not null here; without a program the tool length
        // counts as 0.
        const double toolLength = job->cnc_program ? job->cnc_program->context.tool_length : 0;
        shown = atToolPoint(shown, *chain, toolLength);
    }
    const bool relative = g_show_relative_coords && jobRunning;
    if (relative) {
        subtractWorkOrigin(shown, *job, *prefs);
    }
    if (showXyz) {
        showLengths(entries, shown, relative, prefs->length_units);
    }
    showAngles(entries, shown, *prefs);
    colourLengths(entries, chain != nullptr);
}
