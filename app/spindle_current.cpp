#include "app/spindle_current.h"

#include "control/controller.h"

namespace {

constexpr double kSlowReadSeconds = 0.05;
constexpr double kMediumReadSeconds = 0.025;

}  // namespace

bool spindleSampleDue(int tick, double readSeconds) {
    if (readSeconds > kSlowReadSeconds) {
        return tick % 4 == 0;
    }
    if (readSeconds > kMediumReadSeconds) {
        return tick % 2 == 0;
    }
    return true;
}

// The run's worker owns the tool, the channel and the bus: the sampler decides from the view it
// publishes and leaves the reading to it, so the adaptive feed gets each reading whole and once.
gboolean onSampleTimer(gpointer) {
    ++g_sample_ticks;
    QorControl* controller = g_controller;
    if (!controller || !controller->running) {
        return TRUE;
    }
    const ControllerView view = controller->currentView();
    if (view.tool <= 0 || view.tool >= QorControl::kTools || !view.spindleOn || !controller->toolEnabled) {
        return TRUE;
    }
    if (spindleSampleDue(g_sample_ticks, view.spindleReadTime)) {
        g_spindle_current = controller->askSpindleCurrent();
    }
    return TRUE;
}
