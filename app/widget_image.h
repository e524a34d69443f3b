// Pictures of windows: the tests' screenshots and the program's own at the end of a job.
#pragma once

#include <gtk/gtk.h>

// Saves what the widget shows on the screen as a PNG file; false when the widget is not on the screen
// or the file cannot be written.
bool saveWidgetImage(GtkWidget* widget, const char* path);
// The realized toplevel drawn from now on into storage of its own (where the X server has the Composite
// extension), so that what it shows can be read back whatever other window covers it on the screen.
void keepOwnPixels(GtkWidget* toplevel);
