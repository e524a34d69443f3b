// The refusals the editing commands share: a stop message that waits for OK, and the one every command
// that changes the job or its view gives while the controller runs. GTK thread only.
#pragma once

#include <string>

// The catalogue's text for format, filled in as printf does.
std::string catalogueFormatted(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Shows the catalogue's text with the stop icon and returns once the operator pressed OK.
void showRefusal(const char* text);

// The controller runs (a job, a worker) or a remote command waits or moves: another thread has the
// machine, and only that thread may stop it.
bool machineWorkRunning();
// That, or the execution-time estimate runs the job: the job must not change, and the machine does
// nothing else.
bool controllerOrEstimateRunning();
// While that holds: "Controller is running !" shown, and true.
bool refusedWhileRunning();
