// The picture of a run for the demonstration: when QORCONTROL_SCREENSHOT names a file, the program
// saves its main window there as PNG once the first job it ran has ended, and quits.
#pragma once

#include <gtk/gtk.h>

// Adds the watch when QORCONTROL_SCREENSHOT is set; nothing otherwise. It looks every 100 ms, or every
// QORCONTROL_SCREENSHOT_LOOK_MS ms when that names a period.
void startScreenshotWatch(GtkWidget* window);
// The main loop ended right at a job's end (a command-line job quits by itself): the picture the
// watch owes is taken now.
void saveOwedScreenshot(GtkWidget* window);
