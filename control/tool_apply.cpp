// A warehouse tool's data copied into the tool record of the holder that carries it.
#include "config/qorcontrol_prefs.h"
#include "control/controller.h"
#include "control/tool_changes.h"

#include <algorithm>

bool applyTool(ToolBoxTable& table, QorControl* controller, int index) {
    if (!controller || !ToolBoxTable::isEntryIndex(index)) {
        return false;
    }
    const ToolBoxEntry& entry = table.entries[index];
    if (!ToolBoxTable::isHolder(entry.holder)) {
        return false;
    }
    QorControl& c = *controller;
    ToolRecord& tool = c.tools[entry.holder];
    // An entry without its own maximum falls back to the holder's limit in the preferences, so the
    // previous tool's limit does not linger; without preferences it stays.
    if (entry.max_speed > 0) {
        tool.speedLimit = entry.max_speed;
    } else if (currentPrefs()) {
        tool.speedLimit = currentPrefs()->tool_speed_limit[entry.holder];
    }
    const int range = currentPrefs() ? currentPrefs()->intensity_range : 0;
    // With a range of 24000, a speed of 12000 gives 0.5 and 30000 is clamped to 1.0.
    if (entry.spindle_speed > 0 && range > 0) {
        tool.intensity = std::clamp(entry.spindle_speed / range, 0.0, 1.0);
    } else {
        // Without a range, a positive speed means full intensity; -1 marks none, and selecting the
        // tool then leaves the channel's intensity alone.
        tool.intensity = entry.spindle_speed > 0 ? 1.0 : -1.0;
    }
    if (currentPrefs() && currentPrefs()->enable_mode_3d) {
        tool.offset.z = entry.comp_h;
    }
    tool.radius = entry.comp_r;
    c.intensityChannels[c.intensityChannel].spindleDefaultDirection = entry.spindle_dir;
    // This reads the current tool's record, so the copied length acts at once only if this holder
    // is selected.
    c.applyToolOffsets(false);
    return true;
}

bool applyAll(ToolBoxTable& table, QorControl* controller) {
    for (int index = 0; index < ToolBoxTable::kEntries; ++index) {
        if (table.entries[index].active && !applyTool(table, controller, index)) {
            return false;
        }
    }
    return true;
}
