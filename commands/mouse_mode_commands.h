// The commands that put the work area's pointer into a mode (g_mouse_mode, app/pointer_state.h); the
// pointer handler (app/work_area_pointer.h) then carries out each click, drag and wheel turn. Drag and
// rotate, which first gathers what moves, is with the selection (commands/selection_commands.h).
// GTK thread only.
#pragma once

#include <gtk/gtk.h>

// Mode 6, each click a point of a new cut line: no points yet, "Drawing" in the status bar, and an
// empty job when there is none. Refused while the controller runs and on a program job.
void on_draw_lines_activate(GtkAction* action, gpointer data);
// Mode 7, each click a point of a new material contour: as drawing lines, with "Add Contour", and
// never refused.
void on_add_contour_line_activate(GtkAction* action, gpointer data);
// Mode 8, a click centres the nearest line on the point: nothing selected, "Move2Point", an empty
// job when there is none. Refused while the controller runs and while G-code files load as programs
// (auto_cnc_tool_management clear).
void on_move_nearest_to_point_activate(GtkAction* action, gpointer data);
// Mode 9, a click makes the nearest line the restart point; the status bar is left alone. Refused
// while the controller runs, without a job that holds lines, and on a program job.
void on_define_restart_point_activate(GtkAction* action, gpointer data);
// Mode 5, the pointer moves the engraving image's frame: "Position Image". Without an image nothing
// happens.
void on_position_engrave_image_activate(GtkAction* action, gpointer data);
