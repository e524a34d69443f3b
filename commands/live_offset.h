// Live adjustments while a job runs: the tool's height corrected in Z steps (manual_offset_dialog) and
// the path's side position in 0.05 mm steps within half a millimetre (radial_adjustment_dialog). The
// handlers only write controller fields; the running motion applies them. GTK thread only.
#pragma once

#include <gtk/gtk.h>

// Menu manual_z_adjustment, and the manual controls while a job runs: needs 3-D mode without splines,
// not a running job.
void on_manual_z_adjustment_activate(GtkAction* action, gpointer data);
// up_button and fast_up_button, down_button and fast_down_button: one Z step, four for "fast" buttons.
void on_up_button_clicked(GtkButton* button, gpointer data);
void on_down_button_clicked(GtkButton* button, gpointer data);
// Menu manual_radial_adjustment: only while a job runs.
void on_manual_radial_adjustment_activate(GtkAction* action, gpointer data);
void on_left_button_clicked(GtkButton* button, gpointer data);
void on_right_button_clicked(GtkButton* button, gpointer data);
void on_clear_button_clicked(GtkButton* button, gpointer data);
// key_press_event of the two dialogs: the focused widget first, then the main window's keys.
gboolean on_manual_offset_dialog_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer data);
gboolean on_radial_adjustment_dialog_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer data);

// The Z step (mm) QORCONTROL_Z_ADJUST_STEP names; 0.25 when it is unset or no positive finite number.
double zAdjustStep();

// Which way "down" moves Z: +1 when the home Z lies farther from the upper Z limit than from the
// lower one (the material lies toward +Z), else -1.
double zDownDirection(double homeZ, double minZ, double maxZ);
