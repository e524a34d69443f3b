#include "app/jog_display.h"

#include "app/coordinate_display_units.h"
#include "app/coordinate_display_widgets.h"
#include "app/widget_lookup.h"
#include "app/work_area_frame_state.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "dialogs/dialog_registry.h"

#include <gtk/gtk.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

constexpr int kJogOrigins = 6;
constexpr int kJogHeadTools = 6;
constexpr char kJogLetters[] = "XYZABC";

struct JogColours {
    GdkColor red, grey, green;
};

// What the last call showed: the highlighted axis letter (0: none yet), the head tool (-1: none yet)
// and the TCP jog chain the colours were made for.
char g_jog_highlighted_axis = 0;
int g_jog_shown_tool = -1;
std::shared_ptr<DhChain> g_jog_seen_chain;

// The position spin buttons; a dialog built anew has shown no axis or tool yet.
const std::vector<GtkWidget*>& jogPositionSpins() {
    static KeptWidgets spins({"curr_x", "curr_y", "curr_z", "curr_a", "curr_b", "curr_c"});
    const std::vector<GtkWidget*>& widgets = spins.of(g_jog_dialog);
    if (spins.fresh()) {
        g_jog_highlighted_axis = 0;
        g_jog_shown_tool = -1;
    }
    return widgets;
}

const JogColours& jogColours() {
    static const JogColours colours = {allocatedColour(g_jog_dialog, 65535, 0, 0),
                                       allocatedColour(g_jog_dialog, 32768, 32768, 32768),
                                       allocatedColour(g_jog_dialog, 0, 65535, 0)};
    return colours;
}

// A value the spin's digits show as zero is set as zero: the tool point's rounding leaves a tiny
// negative, which would read "-0.000".
void setSpinValue(GtkWidget* spin, double value) {
    if (!spin) {
        return;
    }
    const double shownStep = std::pow(10.0, -double(gtk_spin_button_get_digits(GTK_SPIN_BUTTON(spin))));
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(spin), std::fabs(value) < shownStep / 2 ? 0.0 : value);
}

void showJogPosition(const std::vector<GtkWidget*>& spins, const PathPoint& p, double units) {
    const double values[] = {displayLength(p.x, units), displayLength(p.y, units), displayLength(p.z, units),
                             displayDegrees(p.a),       displayDegrees(p.b),       displayDegrees(p.c)};
    for (size_t i = 0; i < spins.size(); ++i) {
        setSpinValue(spins[i], values[i]);
    }
}

bool jogKeyAxisChosen() {
    return g_jog_key_axis > ' ';
}

// The controller's moving axis, or while none moves the one chosen by key; true when it changed.
bool updateHighlightedAxis(char moving) {
    const bool keyChanged = jogKeyAxisChosen() && g_jog_key_axis != g_jog_highlighted_axis;
    if (moving == g_jog_highlighted_axis && !keyChanged) {
        return false;
    }
    g_jog_highlighted_axis = moving < 'A' && jogKeyAxisChosen() ? g_jog_key_axis : moving;
    return true;
}

// The highlighted axis red; the linear axes green under TCP jog, else grey like the rotary ones.
void colourJogAxes(const std::vector<GtkWidget*>& spins) {
    const JogColours& colours = jogColours();
    for (size_t i = 0; i < spins.size(); ++i) {
        if (!spins[i]) {
            continue;
        }
        const bool linear = i < 3;
        const GdkColor& colour = kJogLetters[i] == g_jog_highlighted_axis ? colours.red
                                 : linear && g_jog_tcp_chain              ? colours.green
                                                                          : colours.grey;
        setEntryBackground(spins[i], colour);
    }
}

void showJogOrigins(const QorControlPrefs& prefs) {
    static const char* const kAxes[] = {"x", "y", "z"};
    for (int n = 1; n <= kJogOrigins; ++n) {
        const double values[] = {prefs.cnc_coordsys[n].x, prefs.cnc_coordsys[n].y, prefs.cnc_coordsys[n].z};
        for (int axis = 0; axis < 3; ++axis) {
            char name[32];
            std::snprintf(name, sizeof name, "orig%d_%s", n, kAxes[axis]);
            setSpinValue(lookup_widget(g_jog_dialog, name), displayLength(values[axis], prefs.length_units));
        }
    }
}

void showJogHeadTool(int tool) {
    const JogColours& colours = jogColours();
    for (int n = 0; n < kJogHeadTools; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "tool%d_radiobutton", n);
        GtkWidget* button = lookup_widget(g_jog_dialog, name);
        if (button) {
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(button), n == tool);
            gtk_widget_modify_bg(button, GTK_STATE_ACTIVE, n == tool ? &colours.green : &colours.grey);
        }
    }
    g_jog_shown_tool = tool;
}

}  // namespace

void updateJogCoordinates(bool withOrigins) {
    if (!g_jog_dialog || !GTK_WIDGET_VISIBLE(g_jog_dialog) || !g_controller) {
        return;
    }
    const std::shared_ptr<QorControlPrefs> prefs = currentPrefs();
    const std::vector<GtkWidget*>& spins = jogPositionSpins();
    const ControllerView view = g_controller->currentView();
    g_head_position = view.position;
    if (g_jog_tcp_chain) {
        g_head_position = atToolPoint(g_head_position, *g_jog_tcp_chain, g_jog_tcp_tool_length);
    }
    showJogPosition(spins, g_head_position, prefs->length_units);
    if (g_jog_tcp_chain != g_jog_seen_chain) {
        g_jog_seen_chain = g_jog_tcp_chain;
        g_jog_highlighted_axis = 0;
    }
    if (updateHighlightedAxis(g_controller->plcAxisRequest.load().axis)) {
        colourJogAxes(spins);
    }
    if (withOrigins) {
        showJogOrigins(*prefs);
    }
    if (withOrigins || view.tool != g_jog_shown_tool) {
        showJogHeadTool(view.tool);
    }
}
