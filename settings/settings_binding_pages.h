// The binding tables of the settings dialog's pages, and the one list that the dialog's fill and apply
// walk, in the order apply reads them.
//
// How a page plugs in: its file settings/bind_<page>.cpp includes this header and defines its table
// function below (the rows and special rules as settings/settings_binding.h shows), then adds one line,
// the function's name and a comma, to the list in settings/settings_binding_pages.cpp: the pages of the
// general set-up, table, tools and dynamics right after the list's opening line, those of the I/O,
// alarms, axes, interface board and measuring right before its closing line, each group in this order.
#pragma once

#include "settings/settings_binding.h"

#include <gtk/gtk.h>

#include <vector>

const BindingTable& generalSetupBindings();     // settings/bind_general.cpp
const BindingTable& tableDimensionsBindings();  // settings/bind_table.cpp
const BindingTable& toolParameterBindings();    // settings/bind_tools.cpp
const BindingTable& dynamicsBindings();         // settings/bind_dynamics.cpp, with the Interpolation page
const BindingTable& inputOutputBindings();      // settings/bind_io.cpp
const BindingTable& alarmSensorBindings();      // settings/bind_alarms.cpp
const BindingTable& axisParameterBindings();    // settings/bind_axes.cpp
const BindingTable& interfaceBoardBindings();   // settings/bind_interface.cpp
const BindingTable& measuringBindings();        // settings/bind_measure.cpp

using BindingPage = const BindingTable& (*)();
// The pages in the order fill and apply walk them.
const std::vector<BindingPage>& settingsBindingPages();

// The pages fill and apply walk instead of the list, for a test with tables of its own; none: the list.
void installBindingPages(const std::vector<BindingPage>* pages);

// Every page's rows shown from prefs, and read back into it.
void fillSettingsPages(GtkWidget* dialog, QorControlPrefs& prefs);
void applySettingsPages(GtkWidget* dialog, QorControlPrefs& prefs);
