#include "app/spindle_current.h"

#include "control/controller.h"

namespace {

constexpr double kSlowReadSeconds = 0.05;
constexpr double kMediumReadSeconds = 0.025;

// The spindle of head tool n turns: by its spindle script's mark, or its start output read as on.
bool sampledSpindleOn(QorControl& controller, int tool) {
    const ToolRecord& record = controller.tools[tool];
    if (record.useSpindleScripts) {
        return record.spindleScriptOn;
    }
    return record.active && record.hasStart && controller.driver &&
           controller.driver->readOutput(unsigned(record.startOutput), true);
}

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

gboolean onSampleTimer(gpointer) {
    ++g_sample_ticks;
    QorControl* controller = g_controller;
    if (!controller || !controller->running) {
        return TRUE;
    }
    const int tool = controller->currentTool;
    if (tool <= 0 || tool >= QorControl::kTools || !sampledSpindleOn(*controller, tool) ||
        !controller->toolEnabled) {
        return TRUE;
    }
    const double readSeconds = controller->intensityChannels[controller->intensityChannel].readTime;
    if (spindleSampleDue(g_sample_ticks, readSeconds)) {
        g_spindle_current = controller->readSpindleCurrent();
    }
    return TRUE;
}
