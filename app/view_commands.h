// The view commands of the View menu and the toolbar. Each that changes the view window ends with
// redrawWorkArea, so the next expose reshapes.
#pragma once

#include <gtk/gtk.h>

// The operator zoomed (zoom window, zoom out) since the view last showed the table or the job's
// extents: a job loaded meanwhile keeps the operator's view.
inline bool g_view_zoomed = false;

// The whole table. Also run after the settings were applied.
void on_view_extents_activate(GtkAction* action, gpointer data);
// The current job's box with a margin, within the table; the whole table without a job.
void on_view_program_extents1_activate(GtkAction* action, gpointer data);
// After a job was loaded: the whole drawing (its program extents, not cut at the table), unless the
// operator zoomed.
void showLoadedJobView();
// Twice the view window about its centre, within the table in X and Y.
void on_zoom_out_activate(GtkAction* action, gpointer data);
// The next drag in the work area picks the view window.
void on_zoom_window_activate(GtkAction* action, gpointer data);
// A window around the head, sized by the job or the table; nothing without a controller. Also run by
// the job start with the -F option.
void on_follow_cutting_head_activate(GtkAction* action, gpointer data);
