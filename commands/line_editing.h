// The Edit and Operation menus' commands that change the selected lines of the current drawing job
// (the selection: commands/selection_commands.h): their cutting parameters, all at once in the line
// parameters dialog or one by one through prompts; their place (absolute and exact moves, rotation,
// arrays of copies); whether they are cut; whether they exist. One more erases the material contours.
//
// Each is refused while the controller runs ("Controller is running !"), and those that act on the
// selection without one ("Selection is Empty."). A cancelled prompt, or an answer that is no finite
// number, ends a command without a change. Lines are changed in place; the work area is redrawn.
// Lengths in mm, speeds held in mm/s and asked for in m/min. GTK thread only.
#pragma once

#include <gtk/gtk.h>

// The line parameters dialog, filled from the selection's first line (a warning first when the lines
// differ); OK gives every selected line its tool, speed, depth, passes, coordinate system, side and Z
// entry speed, and the head tool shown at the opening its radius and entry pause. Needs a controller.
void on_change_all_parameters_activate(GtkAction* action, gpointer data);
// A head tool 0..5, or with the warehouse in use a warehouse tool (its holder becomes the head tool).
void on_change_tool_activate(GtkAction* action, gpointer data);
// Speed in m/min, above 0.
void on_change_speed_activate(GtkAction* action, gpointer data);
// Milling depth relative to the default coordinate system's Z; every line must be in that system and
// the new Z within the Z limits.
void on_change_depth_activate(GtkAction* action, gpointer data);
// Passes 1..10000 (the answer's integer part).
void on_change_n_passes_activate(GtkAction* action, gpointer data);
// Coordinate system G53..G59: the lines move with the origin.
void on_change_coordinate_system_activate(GtkAction* action, gpointer data);
// The radius of the one head tool (1..5) of the selected lines, in the controller and the preferences.
void on_change_tool_radius_activate(GtkAction* action, gpointer data);

// Moves the selection's lower left corner (its extents' minimum) to the point asked for.
void on_absolute_move_selection_activate(GtkAction* action, gpointer data);
// Moves the selection by the offsets asked for.
void on_exact_move_activate(GtkAction* action, gpointer data);
// Turns the selection about Z round its extents' centre by the angle asked for (degrees).
void on_exact_rotate_activate(GtkAction* action, gpointer data);
// Rows x columns of copies of the selection, spaced by the gaps asked for; the copies are not selected
// and the job is sorted afterwards. Counts below 1, a spacing of 0 and more than 100,000 new lines do
// nothing.
void on_create_array_activate(GtkAction* action, gpointer data);

// The selected lines are not cut (disable) or cut again (enable).
void on_disable_lines_activate(GtkAction* action, gpointer data);
void on_enable_lines_activate(GtkAction* action, gpointer data);
// The selected lines leave the cut list and their page and are deleted; the selection is emptied.
void on_delete_selected_lines_activate(GtkAction* action, gpointer data);
// The job's material contours are deleted.
void on_clear_contour_lines_activate(GtkAction* action, gpointer data);
