// Page 6 of the settings dialog, "Alarm Sensors": one frame for each of the thirteen alarms, 0 to 12, all
// from one template. The settings logic forms the names of each alarm's nine fields from its number.
#include "dialogs/settings_form_rows.h"
#include "dialogs/settings_pages.h"

#include <iterator>

namespace settings_layout {
namespace form_rows {
namespace alarm_page {

constexpr const char* kAlarmTable = "alarm%d_table";

// A field in column 1 that keeps its width.
constexpr DialogNode alarmField(WidgetKind kind, const char* name, int row) {
    return rowField(kind, name, kAlarmTable, row).options(GTK_FILL, 0);
}

// A box spanning columns 2 and 3.
constexpr DialogNode alarmBox(const char* key, int row) {
    return rowBox(key, kAlarmTable, row).attach(2, 4, row, row + 1);
}

// The alarm spin buttons wrap at both ends.
constexpr DialogNode alarmSpin(const char* name, int row, double value, double lower, double upper,
                               int digits) {
    return alarmField(K::SpinButton, name, row)
        .adjust(value, lower, upper, 1, 10)
        .digits(digits)
        .numeric()
        .wrap();
}

constexpr DialogNode kAlarmPageRows[] = {
    pageRoot("vbox23", "Alarm _Sensors", "lbl10a82"),
    pageTitle("vbox23", "Alarm Sensors:").named("lbl10a83"),
};

// The frames keep the numbers they were first drawn with: each alarm's family code is its frame's.
constexpr int kAlarmFrameNumbers[] = {47, 52, 53, 54, 55, 56, 90, 91, 100, 101, 102, 103, 104};

constexpr DialogNode alarmFrame(bool expand) {
    return widgetRow(K::Frame, "frame%c").in("vbox23").pack(expand, true).title("Alarm %d:");
}

constexpr DialogNode kAlarmFrameStart[] = {
    alarmFrame(false),
    widgetRow(K::Table).keyed(kAlarmTable).in("frame%c").cells(6, 4),
    rowLabel(kAlarmTable, 0, "Status:"),
};
// The last frame takes whatever height the page has left.
constexpr FamilyDifference kLastAlarmFrame[] = {{12, 12, alarmFrame(true)}};

constexpr DialogNode activeCheck() {
    return widgetRow(K::CheckButton, "alarm%d_active_checkbutton")
        .text("Active")
        .tooltip("Enable / Disable this alarm condifion.");
}
constexpr DialogNode kAlarmStatus[] = {
    activeCheck().in(kAlarmTable).attach(1, 4, 0, 1).options(GTK_FILL, 0),
};
// Alarm 0's check button alone sits in a box.
constexpr DialogNode kFirstAlarmStatus[] = {
    rowBox("alarm%d_status_box", kAlarmTable, 0).attach(1, 4, 0, 1),
    activeCheck().in("alarm%d_status_box").pack(false, false),
};

constexpr const char* kToolTooltip =
    "Alarm active only when a tool is enabled (0 = requires no tool / -1 = any tool enabled)";

constexpr DialogNode activeStateCheck(const char* tooltip) {
    return boxButton(K::CheckButton, "alarm%d_active_state_checkbutton", "alarm%d_state_box",
                     "Error when Active")
        .tooltip(tooltip);
}
constexpr DialogNode toolSpin(const char* tooltip) {
    return alarmSpin("alarm%d_tool_spinbutton", 4, 0, -1, 5, 0).tooltip(tooltip);
}

constexpr DialogNode kAlarmRows[] = {
    rowLabel(kAlarmTable, 1, "Caption:"),
    rowField(K::Entry, "alarm%d_caption_entry", kAlarmTable, 1)
        .attach(1, 4, 1, 2)
        .tooltip("Alarm description."),
    rowLabel(kAlarmTable, 2, "Input Sensor:"),
    alarmSpin("alarm%d_input_sensor_spinbutton", 2, 1, 0, 1023, 0)
        .tooltip("Alarm sensor interface board input number."),
    alarmBox("alarm%d_state_box", 2),
    activeStateCheck(
        "Enable if alarm condition occours when sensor is in high state. Disable for low state."),
    rowLabel(kAlarmTable, 3, "Severity:"),
    alarmField(K::RadioButton, "alarm%d_error_severity_radiobutton", 3)
        .text("Error")
        .tooltip("This sensor generates an error condition."),
    alarmBox("alarm%d_severity_box", 3),
    boxButton(K::RadioButton, "alarm%d_warning_severity_radiobutton", "alarm%d_severity_box", "Warning")
        .group("alarm%d_error_severity_radiobutton")
        .tooltip("This sensor only generates a warning message."),
    boxButton(K::RadioButton, "alarm%d_pause_severity_radiobutton", "alarm%d_severity_box", "Pause")
        .group("alarm%d_error_severity_radiobutton")
        .tooltip("This sensor pauses execution and generates a warning message."),
    rowLabel(kAlarmTable, 4, "Require tool:"),
    toolSpin(kToolTooltip),
    rowLabel(kAlarmTable, 5, "Timeout:"),
    alarmSpin("alarm%d_timeout_spinbutton", 5, 0, 0, 1000, 1)
        .tooltip("Timeout (seconds) before raising pause/emergency"),
    rowUnit(kAlarmTable, 5, "sec\t"),
};

// Texts that alarms 2 and 3 were given apart, kept as they are.
constexpr FamilyDifference kAlarmTooltips[] = {
    {2, 2,
     activeStateCheck("Alarm occoura when sensor is  the high state or when sensor is in the low state.")},
    {2, 3,
     toolSpin("Alarm active only when a tool is enabled (0 = requires no tool / -1 = any tool enabled)\n")},
};

}  // namespace alarm_page
}  // namespace form_rows
}  // namespace settings_layout

void addAlarmSensorsPage(DialogLayout& layout) {
    using namespace settings_layout::form_rows::alarm_page;
    layout.add(kAlarmPageRows);
    for (int alarm = 0; alarm < int(std::size(kAlarmFrameNumbers)); ++alarm) {
        const Family member{alarm, alarm, kAlarmFrameNumbers[alarm] - alarm};
        layout.add(kAlarmFrameStart, member, kLastAlarmFrame);
        if (alarm == 0) {
            layout.add(kFirstAlarmStatus, member);
        } else {
            layout.add(kAlarmStatus, member);
        }
        layout.add(kAlarmRows, member, kAlarmTooltips);
    }
}
