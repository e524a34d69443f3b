#include "settings/settings_binding_pages.h"

const std::vector<BindingPage>& settingsBindingPages() {
    static const std::vector<BindingPage> pages = {
        // General set-up, table, tools, dynamics; then I/O, alarms, axes, interface board, measuring.
        generalSetupBindings,
        tableDimensionsBindings,
        toolParameterBindings,
        dynamicsBindings,
        inputOutputBindings,
        alarmSensorBindings,
        axisParameterBindings,
        interfaceBoardBindings,
        measuringBindings,
    };
    return pages;
}

void fillSettingsPages(GtkWidget* dialog, QorControlPrefs& prefs) {
    for (BindingPage page : settingsBindingPages()) {
        fillBindings(dialog, prefs, page());
    }
}

void applySettingsPages(GtkWidget* dialog, QorControlPrefs& prefs) {
    for (BindingPage page : settingsBindingPages()) {
        applyBindings(dialog, prefs, page());
    }
}
