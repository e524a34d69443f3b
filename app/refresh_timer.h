// The 150 ms status refresh. Worker threads, program actions and the command server never touch
// widgets: they leave texts and requests in globals, which this timer consumes and clears on the GTK
// thread, turning them into screen updates and follow-up commands. Each tick runs its steps in a
// fixed order (drive state at the first tick, repetitions, autostart, PLC cycle, dialog displays, a
// slave's homing, the end of a run, then the idle or the busy branch, the sliders and a changed job
// file) and ends by updating the status button, also when a step ended the tick early.
#pragma once

#include <gtk/gtk.h>

// The timer's callback; two operator commands call it to update the screen at once. Always true.
gboolean onRefreshTimer(gpointer data);
// Idle callback the refresh adds on the PLC's request to open jog mode: opens it unless a jog,
// manual-controls or settings window is shown, the controller must home or the driver is not ready.
// Always false (runs once).
gboolean onJogRequestIdle(gpointer data);
