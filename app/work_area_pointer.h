// The work area's pointer input: motion, presses, releases and the wheel of drawing_area.
#pragma once

#include <gtk/gtk.h>

// Always true: the work area takes every pointer event it gets.
gboolean on_drawing_area_pointer_event(GtkWidget* widget, GdkEvent* event, gpointer data);
