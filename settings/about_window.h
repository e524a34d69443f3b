// The about window's logic: the version, set once, and the working hours of the five tools, taken
// afresh from the controller at every opening.
#pragma once

#include <gtk/gtk.h>

// Menu about: builds g_about_dialog on first use (a build without its version or disclaimer label ends
// the program with status 1), shows each tool's working time in hours and presents the window near
// the main window.
void on_about_activate(GtkAction* action, gpointer data);
