// The main window's sliders follow what the controller outputs, written only when the value moved
// past a threshold, since every write runs the slider's own handler; and a job file changed on disk
// is loaded again.
#include "app/intensity_scales.h"
#include "app/refresh_timer_commands.h"
#include "app/refresh_timer_formats.h"
#include "app/refresh_timer_state.h"
#include "app/refresh_timer_steps.h"
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "jobs/job.h"
#include "platform/program_log.h"

#include <glib.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

constexpr double kIntensityStep = 0.005;
constexpr double kIntensityEntryStep = 0.001;
constexpr double kSpindleSpeedStep = 0.005;
constexpr double kSpeedOverrideStep = 0.01;
constexpr double kSpeedSliderPercent = 100;
// In microseconds, as g_usleep takes them: 100 ms.
constexpr gulong kReloadWaitUs = 100 * 1000;

// Callers store the new value as shown before coming here, because gtk_range_set_value runs the
// slider's handler before it returns. A slider that was not found is skipped.
void slidersSet(RefreshWidget which, double value) {
    if (GtkWidget* slider = refreshWidget(which)) {
        gtk_range_set_value(GTK_RANGE(slider), value);
    }
}

// Slider and entry keep separate marks because they follow different values: the slider the view's
// intensity, the entry that intensity times its scale. Both are multiplied by range for display.
void slidersIntensity(const QorControl& controller, const ControllerView& view, int range) {
    const double raw = view.intensity * view.intensityScale;
    const double scaled = view.intensity;
    // From 0.500 shown, an output of 0.504 leaves the slider alone and 0.506 moves it; with a
    // range of 100 it then stands at 50.6.
    if (std::fabs(scaled - g_shown_intensity) > kIntensityStep) {
        g_shown_intensity = scaled;
        slidersSet(kIntensityHscale, range * scaled);
    }
    if (std::fabs(raw - g_shown_intensity_raw) <= kIntensityEntryStep) {
        return;
    }
    g_shown_intensity_raw = raw;
    GtkWidget* entry = refreshWidget(kInstantIntensityEntry);
    if (!entry) {
        return;
    }
    // An override other than 1 brings the entry up. Nothing here hides it again, and an entry
    // already visible is filled either way.
    if (controller.relativeSpeedEnabled && controller.relativeSpeed != 1) {
        gtk_widget_show(entry);
    }
    if (windowShown(entry)) {
        gtk_entry_set_text(GTK_ENTRY(entry), intensityEntryText(range * raw).c_str());
    }
}

}  // namespace

// A run's worker writes the outputs: the sliders follow the view it publishes.
void refreshSliders(QorControl& controller) {
    const std::shared_ptr<QorControlPrefs> prefs = currentPrefs();
    const ControllerView view = controller.currentView();
    if (prefs->enable_intensity && view.intensityChannel != g_shown_channel) {
        g_shown_channel = view.intensityChannel;
        updateIntensityScales();
        // Forces slidersIntensity below to rewrite the slider for the new channel's range even
        // when the share is unchanged: at 0.3 the difference from -1 is 1.3, well past the
        // threshold.
        g_shown_intensity = -1;
    }
    const int range = view.intensityChannel > 0 ? prefs->sp2_intensity_range : prefs->intensity_range;
    if (prefs->enable_intensity) {
        slidersIntensity(controller, view, range);
    }
    if (prefs->enable_intensity2) {
        const double share = view.auxiliary;
        if (std::fabs(share - g_shown_intensity2) >= kSpindleSpeedStep) {
            g_shown_intensity2 = share;
            slidersSet(kIntensity2Hscale, prefs->intensity_range2 * share);
        }
    }
    // A disabled override counts as 1, so switching it off at 0.8 makes a difference of 0.2 and
    // takes the slider back to 100.
    const double override = controller.relativeSpeedEnabled ? controller.relativeSpeed.load() : 1.0;
    if (std::fabs(override - g_shown_speed_override) > kSpeedOverrideStep) {
        g_shown_speed_override = override;
        slidersSet(kSpeedHscale, override * kSpeedSliderPercent);
    }
}

void reloadChangedJobFile(QorControl& controller) {
    const std::shared_ptr<Job> job = currentJob();
    if (!currentPrefs()->pool_program_changes || controller.running || !job || job->state == kJobExecuting ||
        job->sourceFileTime() <= job->source_time) {
        return;
    }
    std::fprintf(g_log_file, "Reloading file %s\n", job->name);
    // Holds up the GTK thread, which gives a program still writing the file a moment to finish
    // before it is read.
    g_usleep(kReloadWaitUs);
    g_timer_commands.reloadJobFile();
}
