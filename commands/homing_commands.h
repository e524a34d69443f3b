// Homing: the procedure every command that moves the machine calls first when the controller must
// home, the toolbar's home button, and the fast return to the kept position. GTK thread only; each
// keeps the GUI alive while its worker moves the machine.
#pragma once

#include <gtk/gtk.h>

// Re-entry marks: a timer or a remote command handled while the machine homes does not start a
// second homing.
inline bool g_homing_in_progress = false;
inline bool g_fast_homing_in_progress = false;

class QorControl;

// The machine lost its position or its drives are not ready.
bool needsHoming(const QorControl& controller);
// Homing first when the machine needs it (the homing may ask); the command goes on whatever it did.
void homeIfNeeded();
// Homing first only when the machine lost its position; then as referencedAndReady.
bool homedWhenLostAndReady();
// After homeIfNeeded: true when the controller is there, referenced and ready; else the operator
// is told what is missing.
bool referencedAndReady();

// Menu move_home (action given): homes without asking. From code (no action): when the drives keep
// their home offsets, re-enabling them may be enough; otherwise homes when data is given, when
// QORCONTROL_AUTO_HOME is set, or when the operator agrees. Callers look at mustHome afterwards.
void on_move_home_activate(GtkAction* action, gpointer data);
// Toolbar home_button (its data is 1): homes without asking.
void on_home_button_clicked(GtkAction* action, gpointer data);
// Menu fast_move_home: back to the kept position without the scripts, readiness checks or question.
void on_fast_move_home_activate(GtkAction* action, gpointer data);
// Worker entry: argument null homes every axis; non-null returns to the kept position (full homing
// when none is kept, and always when the second head with its own X2 or Y2 axis is active).
void* moveHomeThread(void* argument);
