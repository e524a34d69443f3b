// The work area's frame: drawn on every expose of drawing_area into the back buffer, then swapped.
#pragma once

#include <gtk/gtk.h>

gboolean on_drawing_area_expose_event(GtkWidget* widget, GdkEventExpose* event, gpointer data);
