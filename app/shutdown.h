// The end of the program, once the GTK main loop has ended.
#pragma once

#include <gtk/gtk.h>

// How long the shut-down waits for the command server's thread to delete its server, and for the
// launcher to leave its loop, before the process's static objects go.
constexpr int kShutdownThreadWaitMs = 2000;

// The shut-down: the machine's state saved when homing was switched off or the save-on-exit mark is
// set (tool 0 selected first); the command server and the launcher stopped; the controller destroyed
// when no worker uses it. window: the main window, for the screenshot a run may still owe. Returns
// the exit status, 0.
int shutDownProgram(GtkWidget* window);

// Ends the process from inside start-up ("-h", a window without its sliders): the command server is
// stopped first, so its thread never works on objects the process's end destroys.
[[noreturn]] void exitProgram(int status);
