// The selection: the lines of the current job's cut list that the editing commands act on
// (g_selection, app/pointer_state.h), the Edit menu's commands that change it, and its extents.
//
// The selection holds pointers into the current job and never owns them, so every command that
// replaces or discards the job empties it first (on_unselect_activate). Walks over the selection start
// at its cursor and leave the cursor where it was. GTK thread only.
#pragma once

#include <gtk/gtk.h>

struct point3d;

// Mouse mode 0 (select) and an empty selection.
void on_unselect_activate(GtkAction* action, gpointer data);
// The whole cut list, its cursor on the cut list's line.
void on_select_all_activate(GtkAction* action, gpointer data);
// Adds the lines of the head tool that the menu item's name gives ("sel_by_tool_3": tool 3) and that
// are not selected yet; a name without a number logs "Select invalid tool number" and changes nothing.
void on_sel_by_tool_activate(GtkAction* action, gpointer data);
// The disabled lines, in cut-list order, the cursor on the first.
void on_select_disabled_lines_activate(GtkAction* action, gpointer data);
// The lines that were not selected, in cut-list order, the cursor on the first; nothing without a job.
void on_invert_selection_activate(GtkAction* action, gpointer data);

// The box of the selected lines in X, Y and Z: the line at the cursor's, widened by every selected
// line's. Both corners stay as they were when nothing is selected.
void selectionExtents(point3d& minimum, point3d& maximum);
// Shows the selection's extents, centre, width and height in a stop message waiting for OK; refused
// while the controller runs and without a selection.
void on_measure_line_extents_activate(GtkAction* action, gpointer data);

// Mouse mode 3, where the pointer drags and the wheel turns the selection. The lines of the cut list
// that lie inside a selected closed line join the selection first (appended in cut-list order), so
// they move with it; g_drag_box becomes the box of what moves (a program job's box: a program moves
// whole, also with nothing selected). Refused while the controller runs, and without a job or with
// a drawing job's selection empty.
void on_drag_and_rotate_activate(GtkAction* action, gpointer data);
