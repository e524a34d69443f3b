/*
 * Handles the main window's sliders, keypad shortcuts, view toggles and exit. Moving a slider, by
 * mouse or by key, changes its GTK adjustment, whose signal scales the value and passes it to the
 * controller: speed as a plain field, intensities as requests. Only the first intensity slider is
 * paced, so its handler may sleep before it sends. Closing the window takes the same route as the
 * exit command.
 */
#include "commands/main_window_controls.h"

#include "app/coordinate_display.h"
#include "app/coordinate_display_widgets.h"
#include "app/layout_mode.h"
#include "app/widget_lookup.h"
#include "app/work_area_frame_state.h"
#include "app/work_area_view.h"
#include "app/worker_threads.h"
#include "commands/command_refusals.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"

#include <gdk/gdkkeysyms.h>

// Null until the first intensity change creates it; restarted after each value sent, so it
// measures the gap since the last one.
GTimer* g_intensity_timer = nullptr;

namespace {

constexpr double kSpeedPercent = 100.0;
constexpr int kIntensitySteps = 100;
constexpr gulong kPacingSleepUs = 10000;

struct SliderConnection {
    const char* slider;
    GCallback handler;
    const char* missing;
};

const SliderConnection kSliderConnections[] = {
    {"speed_hscale", G_CALLBACK(on_speed_hscale_value_changed), "Cannot find speed scale widget!\n"},
    {"intensity_hscale", G_CALLBACK(on_intensity_hscale_value_changed),
     "Cannot find intensity scale widget!\n"},
    {"intensity2_hscale", G_CALLBACK(on_intensity2_hscale_value_changed),
     "Cannot find intensity 2 scale widget!\n"},
};

// Sleeps on the calling thread, so the window does not respond meanwhile. The timer must already
// exist.
void waitForIntensityPacing() {
    while (g_timer_elapsed(g_intensity_timer, nullptr) < kIntensityPacingS) {
        g_usleep(kPacingSleepUs);
    }
}

void moveSlider(GtkWidget* slider, int step) {
    if (slider) {
        GtkRange* range = GTK_RANGE(slider);
        // GTK holds the sum to the slider's range and signals a change, so a key press reaches the
        // controller through the same handler as a drag.
        gtk_range_set_value(range, gtk_range_get_value(range) + step);
    }
}

// +1 for keypad plus, -1 for keypad minus, 0 for any other key.
int keypadDirection(guint key) {
    if (key == GDK_KP_Add) {
        return 1;
    }
    return key == GDK_KP_Subtract ? -1 : 0;
}

// A toggle action sends activate when it goes off as well as on; the view handlers test this so
// that the one being left does nothing.
bool isOn(GtkAction* action) {
    return gtk_toggle_action_get_active(GTK_TOGGLE_ACTION(action));
}

}  // namespace

const char* connectMainWindowSliders(GtkWidget* mainWindow) {
    // The sliders are all looked up before one is connected, so a missing widget leaves no handler
    // attached. The caller gets its message, or null on success.
    for (const SliderConnection& connection : kSliderConnections) {
        if (!lookup_widget(mainWindow, connection.slider)) {
            return connection.missing;
        }
    }
    for (const SliderConnection& connection : kSliderConnections) {
        GtkWidget* slider = lookup_widget(mainWindow, connection.slider);
        g_signal_connect(gtk_range_get_adjustment(GTK_RANGE(slider)), "value_changed", connection.handler,
                         nullptr);
    }
    return nullptr;
}

// The slider handlers write plain fields the planner reads at each step while a job runs.
void on_speed_hscale_value_changed(GtkAdjustment* adjustment, gpointer) {
    if (g_controller && g_controller->relativeSpeedEnabled) {
        g_controller->relativeSpeed = gtk_adjustment_get_value(adjustment) / kSpeedPercent;
    }
}

void on_intensity_hscale_value_changed(GtkAdjustment* adjustment, gpointer) {
    if (!g_intensity_timer) {
        // A new GTimer runs from its creation, so even the first value waits out the interval.
        g_intensity_timer = g_timer_new();
    }
    const std::shared_ptr<QorControlPrefs> prefs = currentPrefs();
    if (!prefs->enable_intensity || !g_controller || !adjustment) {
        return;
    }
    // The range follows the channel in use, and 0 is turned away before the division. With a range
    // of 1000, a slider at 250 asks for 0.25.
    const int fullScale =
        g_controller->intensityChannel != 0 ? prefs->sp2_intensity_range : prefs->intensity_range;
    if (fullScale == 0) {
        return;
    }
    waitForIntensityPacing();
    // A job or a remote command may be writing the intensity on its thread: it is handed the value.
    g_controller->askToolIntensity(gtk_adjustment_get_value(adjustment) / fullScale, QorControl::kNoRequest);
    g_timer_start(g_intensity_timer);
}

void on_intensity2_hscale_value_changed(GtkAdjustment* adjustment, gpointer) {
    const std::shared_ptr<QorControlPrefs> prefs = currentPrefs();
    if (prefs->enable_intensity2 && g_controller && prefs->intensity_range2 != 0) {
        // kNoRequest takes the first place here and the second in the handler above, so each
        // slider asks only for its own intensity.
        g_controller->askToolIntensity(QorControl::kNoRequest,
                                       gtk_adjustment_get_value(adjustment) / prefs->intensity_range2);
    }
}

gboolean on_main_window_key_press_event(GtkWidget*, GdkEventKey* event, gpointer) {
    static KeptWidgets sliders({"speed_hscale", "intensity_hscale"});
    const int direction = keypadDirection(event->keyval);
    if (direction == 0 || !g_main_window) {
        return FALSE;
    }
    const std::vector<GtkWidget*>& widgets = sliders.of(g_main_window);
    // Ctrl is tested first, so with Alt held as well the speed slider moves.
    if (event->state & GDK_CONTROL_MASK) {
        moveSlider(widgets[0], direction);
        return TRUE;
    }
    if (event->state & GDK_MOD1_MASK) {
        // An intensity range of 1000 moves the slider by 10 for each press.
        moveSlider(widgets[1], direction * (currentPrefs()->intensity_range / kIntensitySteps));
        return TRUE;
    }
    return FALSE;
}

gboolean on_message_dialog_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer data) {
    return on_main_window_key_press_event(widget, event, data);
}

void on_relcoord_togglebutton_toggled(GtkToggleButton* button, gpointer) {
    g_show_relative_coords = gtk_toggle_button_get_active(button);
}

void on_tcpcoord_togglebutton_toggled(GtkToggleButton* button, gpointer) {
    g_show_tcp_coords = gtk_toggle_button_get_active(button);
}

void on_miniminal_view_activate(GtkAction* action, gpointer) {
    if (isOn(action)) {
        setLayoutMode(0);
    }
}

void on_view_buttons_as_icons_activate(GtkAction* action, gpointer) {
    if (isOn(action)) {
        setToolbarStyle(GTK_TOOLBAR_ICONS);
    }
}

void on_view_buttons_as_text_activate(GtkAction* action, gpointer) {
    if (isOn(action)) {
        setToolbarStyle(GTK_TOOLBAR_TEXT);
    }
}

void on_exit_activate(GtkAction*, gpointer) {
    if (refusedWhileRunning()) {
        return;
    }
    // Quitting only marks the loop to end, so the job is still discarded before gtk_main returns.
    // The level check avoids a quit when no loop runs.
    if (gtk_main_level() > 0) {
        gtk_main_quit();
    }
    discardCurrentJob();
}

gboolean on_main_window_delete_event(GtkWidget*, GdkEvent*, gpointer) {
    on_exit_activate(nullptr, nullptr);
    // TRUE keeps GTK from destroying the window, which must stay when the exit is refused.
    return TRUE;
}
