// The bindings of the "Alarm Sensors" page: thirteen alarm records, 0 to 12, each with its caption, input
// sensor and level, severity, required tool and time-out.
#include "settings/settings_binding_pages.h"

namespace alarm_bindings {
namespace {

using P = QorControlPrefs;

constexpr const char* kErrorButton = "alarm%d_error_severity_radiobutton";
constexpr const char* kPauseButton = "alarm%d_pause_severity_radiobutton";
constexpr const char* kWarningButton = "alarm%d_warning_severity_radiobutton";

// Three buttons over two flags: error or else warning, then pause over either, so a record with both
// flags shows pause and the next apply stores error false, pause true.
void fillSeverity(BindingSite& site) {
    site.setActive(site.flagKey() ? kErrorButton : kWarningButton, true);
    if (site.prefs.alarm_generate_pause[site.index]) {
        site.setActive(kPauseButton, true);
    }
}

void applySeverity(BindingSite& site) {
    site.flagKey() = site.isActive(kErrorButton);
    site.prefs.alarm_generate_pause[site.index] = site.isActive(kPauseButton);
}

BindingTable alarmRows() {
    return {
        flagRow("alarm%d_active_checkbutton", prefKey<&P::alarm_active>()).each(0, 12),
        // The caption buffer keeps 1023 characters of a longer text.
        textRow("alarm%d_caption_entry", prefKey<&P::alarm_caption>()).each(0, 12),
        numberRow("alarm%d_input_sensor_spinbutton", prefKey<&P::alarm_sensor_input>(), BindRule::Integer)
            .each(0, 12),
        flagRow("alarm%d_active_state_checkbutton", prefKey<&P::alarm_sensor_on_state>()).each(0, 12),
        customRow(kErrorButton, BoundKind::Toggle, prefKey<&P::alarm_generate_error>(), fillSeverity,
                  applySeverity)
            .uses(kPauseButton, BoundKind::Toggle)
            .uses(kWarningButton, BoundKind::Toggle)
            .each(0, 12),
        numberRow("alarm%d_tool_spinbutton", prefKey<&P::alarm_req_tool>(), BindRule::Integer).each(0, 12),
        numberRow("alarm%d_timeout_spinbutton", prefKey<&P::alarm_timeout>(), BindRule::Plain).each(0, 12),
    };
}

}  // namespace
}  // namespace alarm_bindings

const BindingTable& alarmSensorBindings() {
    static const BindingTable rows = alarm_bindings::alarmRows();
    return rows;
}
