// Where the program's dialogs and messages appear: a fixed step below and right of the window they
// belong to, so they never open hidden behind it.
#pragma once

#include <gtk/gtk.h>

// Moves the shown window 200 pixels right of and below other's GDK window, or less where it would
// pass the screen's right or bottom edge, keeps it above other windows and presents it; nothing when
// either is missing or not realized. A dialog larger than the screen is made to fit it first: its
// content scrolls, its buttons stay on the screen.
void presentNearWindow(GtkWidget* window, GtkWidget* other);
