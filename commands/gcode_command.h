// The operator's single G-code line (manual data input): asked for in a loop, each answer written as
// a one-line program to single_gcode.cnc in the current folder and run on a worker, until the
// operator cancels. GTK thread only, but for the worker entry.
#pragma once

#include <gtk/gtk.h>

// The working file, in the current folder, rewritten for every line.
constexpr const char* kSingleGcodeFile = "single_gcode.cnc";

// Menu execute_gcode. initialText (a const char*, may be none) is offered by the first prompt only:
// the jog dialog's teach-in key passes the line it prepared.
void on_execute_gcode_activate(GtkAction* action, gpointer initialText);
// Worker entry (argument ignored): runs the working file as a subprogram of a fresh run context.
// Refuses, like a busy controller, an unreferenced machine (mustHome).
void* gcodeCommandThread(void* argument);
