// The start-up's groups of steps, each in the file that carries it out. GTK thread only.
#pragma once

#include <gtk/gtk.h>

#include <vector>

class QorControlPrefs;

// The preferences (defaults and empty calibration tables when none can be read, silently), the tool
// warehouse (an empty one when off or unreadable) and the controller.
void startMachineObjects();
// The main window built, its menu states set from prefs, shown and titled; the administrator
// commands insensitive, the intensity frames prepared.
GtkWidget* startMainWindow(const QorControlPrefs& prefs);
// The command line's steps, in order (app/startup_options.h); window is the main window.
void runStartOptions(std::vector<char*>& words, GtkWidget* window);
// A multi-head machine's client of the shared working areas, its check and this head's share.
void startSharedAreaClient(const QorControlPrefs& prefs);
