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

namespace {

const std::vector<BindingPage>* g_installed_binding_pages = nullptr;

const std::vector<BindingPage>& walkedBindingPages() {
    return g_installed_binding_pages ? *g_installed_binding_pages : settingsBindingPages();
}

}  // namespace

void installBindingPages(const std::vector<BindingPage>* pages) {
    g_installed_binding_pages = pages;
}

void fillSettingsPages(GtkWidget* dialog, QorControlPrefs& prefs) {
    for (BindingPage page : walkedBindingPages()) {
        fillBindings(dialog, prefs, page());
    }
}

void applySettingsPages(GtkWidget* dialog, QorControlPrefs& prefs) {
    for (BindingPage page : walkedBindingPages()) {
        applyBindings(dialog, prefs, page());
    }
}
