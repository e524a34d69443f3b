// The work area: the OpenGL drawing area in the main window's viewport, which shows the table from
// above, and the view state behind it. Everything here runs on the GTK thread.
//
// Redraw rule: whatever changes the view window or the table calls redrawWorkArea, so the next expose
// reshapes; whatever only changes what is drawn queues a redraw of g_drawing_area.
#pragma once

#include "app/view_box.h"

#include <gtk/gtk.h>
#include <gtk/gtkgl.h>

// The table's travel (limit_min, limit_max), copied from the preferences at every reshape; the outer
// limit of the zoom commands.
extern ViewBox g_table_extents;
// The part of the table the operator asked to see (view commands, zoom window).
extern ViewBox g_view_window;
// The box mapped onto the drawing area: the window fitted to the area, Z from the table.
extern ViewBox g_view_box;
// The next expose recomputes the table extents, the view box and the projection.
extern bool g_work_area_reshape;
// The drawing area's last visibility: 0 unobscured, 1 partially, 2 fully obscured.
extern int g_work_area_visibility;
// drawing_area, made on the viewport's first map and kept for the program's life (a reference of its
// own); none before.
extern GtkWidget* g_drawing_area;
// The viewport's toplevel, set when it is mapped.
extern GtkWidget* g_main_window;

// "map" of viewport: makes drawing_area with its GL context and puts it into the viewport, once;
// g_gl_canvas becomes the work area's canvas. Without a double-buffered RGB GL configuration the
// program ends with status 1.
void on_viewport_map(GtkWidget* viewport, gpointer data);
// Asks for a reshape and a redraw; also the area's "configure_event" handler. Always true.
gboolean redrawWorkArea(GtkWidget* widget, GdkEvent* event, gpointer data);
// Keeps the visibility; an area that comes out from full cover is redrawn. Always false.
gboolean on_drawing_area_visibility_notify_event(GtkWidget* widget, GdkEventVisibility* event, gpointer data);
// The viewport, the table extents, the view window and view box, then the projection; only clears
// the request while the area is 1 pixel or less in either direction.
void reshapeWorkArea();
// Makes the area's GL context current; its drawable, or none before the area is realized.
GdkGLDrawable* makeWorkAreaCurrent();
