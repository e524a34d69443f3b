/*
 * Converts raw controller outputs to shares of their range, and sets the main window's two
 * intensity sliders. The share functions read the channels of the controller they are given;
 * updateIntensityScales instead takes ready shares from one controller view and passes them with
 * the preferences' captions and limits to setUpSlider.
 */
#include "app/intensity_scales.h"

#include "app/widget_lookup.h"
#include "app/work_area_view.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"

#include <gtk/gtk.h>

double outputShare(int raw, int minimum, int maximum) {
    if (raw < minimum || maximum == minimum) {
        return 0;
    }
    // Raw 300 in a range of 100 to 500 gives 200 / 400 = 0.5. A value above the maximum gives more
    // than 1, as nothing caps it.
    return double(raw - minimum) / (maximum - minimum);
}

double intensityOutputShare(const QorControl& controller, int channel) {
    const IntensityChannel& output = controller.intensityChannels[channel];
    return outputShare(output.lastValue, output.minIntensity, output.maxIntensity);
}

double intensityShare(const QorControl& controller, int channel) {
    // An output share of 0.4 under a scale of 0.8 stands for an intensity of 0.5.
    return intensityOutputShare(controller, channel) / controller.intensityScale;
}

double spindleSpeedShare(const QorControl& controller) {
    const SecondIntensityChannel& speed = controller.intensity2Channels[controller.intensity2Channel];
    return outputShare(speed.lastValue, speed.minIntensity, speed.maxIntensity);
}

namespace {

// One frame with its caption and slider; hidden frames keep what they showed.
void setUpSlider(const char* frame, const char* label, const char* slider, bool shown, const char* caption,
                 int minimum, int maximum, double value) {
    GtkWidget* frame_widget = lookup_widget(g_main_window, frame);
    if (!frame_widget) {
        return;
    }
    if (!shown) {
        gtk_widget_hide(frame_widget);
        return;
    }
    gtk_widget_show(frame_widget);
    gtk_label_set_text(GTK_LABEL(lookup_widget(g_main_window, label)), caption);
    GtkRange* range = GTK_RANGE(lookup_widget(g_main_window, slider));
    if (minimum < maximum) {  // GTK refuses an empty range
        gtk_range_set_range(range, minimum, maximum);
    }
    // Set after the range, because GTK clamps a value to the range in force and the old one could
    // cut it short.
    gtk_range_set_value(range, value);
}

}  // namespace

void updateIntensityScales() {
    if (!g_main_window || !currentPrefs()) {
        return;
    }
    // This reference keeps the preferences alive until the sliders are set, even if others replace
    // them meanwhile.
    const std::shared_ptr<QorControlPrefs> prefsHeld = currentPrefs();
    const QorControlPrefs& prefs = *prefsHeld;
    // During a run the refresh calls it beside the worker that writes the outputs.
    const ControllerView view = g_controller ? g_controller->currentView() : ControllerView{};
    const bool second_spindle = view.intensityChannel > 0;
    const double intensity = view.intensity;
    const double spindle_speed = view.auxiliary;
    const int maximum = second_spindle ? prefs.sp2_intensity_range : prefs.intensity_range;
    // The slider's value is the share times the upper limit: 0.25 of 80 shows 20.
    setUpSlider("intensity_frame", "intensity_label", "intensity_hscale", prefs.enable_intensity,
                second_spindle ? prefs.sp2_intensity_label : prefs.intensity_label,
                second_spindle ? prefs.sp2_intensity_min_lim : prefs.intensity_min_lim, maximum,
                maximum * intensity);
    setUpSlider("intensity2_frame", "intensity2_label", "intensity2_hscale",
                prefs.enable_intensity && prefs.enable_intensity2, prefs.intensity_label2,
                prefs.intensity_min_lim2, prefs.intensity_range2, prefs.intensity_range2 * spindle_speed);
}
