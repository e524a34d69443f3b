// The jog dialog's direction buttons, step buttons and focus: what the operator asks for goes into
// g_jog_vector and from there, whole, into the controller's jog command.
#include "app/coordinate_display_widgets.h"
#include "app/jog_display.h"
#include "app/work_area_frame_state.h"
#include "commands/jog_mode.h"
#include "commands/tcp_jog.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "control/jog_correction.h"
#include "control/path_point.h"
#include "dialogs/dialog_registry.h"

#include <cstring>

namespace {

// A direction button's press, by the first three letters of its name: one axis, or X and Y of a
// diagonal.
struct JogPressRow {
    const char* prefix;
    double PathPoint::*axis;
    double value;
    double PathPoint::*second;  // none for one axis
    double secondValue;
};

constexpr JogPressRow kJogPressRows[] = {
    {"x_l", &PathPoint::x, -1, nullptr, 0},        {"x_r", &PathPoint::x, +1, nullptr, 0},
    {"y_u", &PathPoint::y, +1, nullptr, 0},        {"y_d", &PathPoint::y, -1, nullptr, 0},
    {"z_u", &PathPoint::z, +1, nullptr, 0},        {"z_d", &PathPoint::z, -1, nullptr, 0},
    {"a_u", &PathPoint::a, +1, nullptr, 0},        {"a_d", &PathPoint::a, -1, nullptr, 0},
    {"b_u", &PathPoint::b, +1, nullptr, 0},        {"b_d", &PathPoint::b, -1, nullptr, 0},
    {"c_u", &PathPoint::c, +1, nullptr, 0},        {"c_d", &PathPoint::c, -1, nullptr, 0},
    {"ul_", &PathPoint::x, -1, &PathPoint::y, +1}, {"ur_", &PathPoint::x, +1, &PathPoint::y, +1},
    {"dl_", &PathPoint::x, -1, &PathPoint::y, -1}, {"dr_", &PathPoint::x, +1, &PathPoint::y, -1},
};

// A release, by the first letter: that axis stops, or X and Y for a diagonal (u, d).
struct JogReleaseRow {
    char letter;
    double PathPoint::*axis;
    double PathPoint::*second;
};

constexpr JogReleaseRow kJogReleaseRows[] = {
    {'x', &PathPoint::x, nullptr},       {'y', &PathPoint::y, nullptr},       {'z', &PathPoint::z, nullptr},
    {'a', &PathPoint::a, nullptr},       {'b', &PathPoint::b, nullptr},       {'c', &PathPoint::c, nullptr},
    {'u', &PathPoint::x, &PathPoint::y}, {'d', &PathPoint::x, &PathPoint::y},
};

void applyPress(const char* name) {
    for (const JogPressRow& row : kJogPressRows) {
        if (std::strncmp(name, row.prefix, 3) == 0) {
            g_jog_vector.*row.axis = orientedJogDirection(row.axis, row.value);
            if (row.second) {
                g_jog_vector.*row.second = orientedJogDirection(row.second, row.secondValue);
            }
            return;
        }
    }
}

void applyRelease(const char* name) {
    for (const JogReleaseRow& row : kJogReleaseRows) {
        if (name[0] == row.letter) {
            g_jog_vector.*row.axis = 0;
            if (row.second) {
                g_jog_vector.*row.second = 0;
            }
            return;
        }
    }
}

bool tcpJogOn() {
    return g_jog_tcp_chain != nullptr;
}

}  // namespace

double orientedJogDirection(double PathPoint::*axis, double value) {
    const std::shared_ptr<const QorControlPrefs> prefsHeld = currentPrefs();
    const QorControlPrefs& prefs = *prefsHeld;
    bool reversed = false;
    if (axis == &PathPoint::x) {
        reversed = prefs.mirror_x != prefs.rotate_view;
    } else if (axis == &PathPoint::y) {
        reversed = prefs.mirror_y != prefs.rotate_view;
    } else if (axis == &PathPoint::z) {
        reversed = prefs.mirror_z;
    }
    return reversed ? -value : value;
}

double selectedJogStep() {
    static KeptWidgets steps(
        {"jog_1000micron_radiobutton", "jog_100micron_radiobutton", "jog_10micron_radiobutton"});
    static constexpr double kSteps[] = {1, 0.1, 0.01};
    if (!g_jog_dialog) {
        return 0;
    }
    const std::vector<GtkWidget*>& buttons = steps.of(g_jog_dialog);
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i] && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(buttons[i]))) {
            return kSteps[i];
        }
    }
    return 0;
}

void sendJogCommand(const PathPoint& vector) {
    if (!g_controller) {
        return;
    }
    PathPoint command = vector;
    command.n = g_controller->seekTarget().n;
    g_controller->commandJog(command);
}

void on_jog_direction_button_pressed(GtkButton* button, gpointer) {
    const char* name = gtk_widget_get_name(GTK_WIDGET(button));
    if (!name || !*name) {
        return;
    }
    const bool pressed = button->button_down;
    if (pressed) {
        applyPress(name);
    } else {
        applyRelease(name);
    }
    g_jog_vector.f = selectedJogStep();
    // Held buttons under TCP jog are corrected tick by tick; a step carries its own compensation.
    g_jog_correction = tcpJogOn() && g_jog_vector.f == 0 ? tcpJogCorrection : nullptr;
    const bool tcpStep = tcpJogOn() && g_jog_vector.f > 0;
    // A step is issued on the press alone and runs to its end however short the click: the jog loop
    // clears its directions once it is done, whereas a release sent on would overtake a press the
    // loop has not yet looked at when the GTK thread is slow.
    if (g_jog_vector.f > 0 && !pressed) {
        return;
    }
    if (tcpStep && !compensateTcpJogStep(g_jog_vector)) {
        g_jog_vector = restingPathPoint();
        return;
    }
    sendJogCommand(g_jog_vector);
    if (tcpStep) {
        g_jog_vector = restingPathPoint();
    }
    updateJogCoordinates(false);
}

gboolean on_jog_dialog_focus_in_event(GtkWidget*, GdkEventFocus*, gpointer) {
    g_jog_vector = g_jog_vector_sent = kClearedJogVector;
    g_jog_vector.f = selectedJogStep();
    sendJogCommand(g_jog_vector);
    updateJogCoordinates(false);
    return TRUE;
}
