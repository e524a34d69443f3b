// The execution-time estimate: the current job runs on a simulation controller of its own on a
// worker, while the GUI shows "please wait"; the live controller is never touched. GTK thread only.
#pragma once

#include "config/qorcontrol_prefs.h"
#include "control/controller.h"

#include <gtk/gtk.h>

#include <memory>

// Menu calculate_exec_time (action given: the result waits for OK); from code after a load (none:
// the message window is hidden at the end).
void on_calculate_exec_time_activate(GtkAction* action, gpointer data);

// Worker entry: argument is the estimate's SimulationRun (exec_time_estimate.cpp).
void* simulationThread(void* argument);

// What builds the simulation controller: a bus-drive controller with simulation on, unless a test
// installs another (none puts that back).
using SimulationControllerFactory = std::unique_ptr<QorControl> (*)(const QorControlPrefs& prefs);
void installSimulationControllerFactory(SimulationControllerFactory factory);
