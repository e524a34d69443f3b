// The motor curves of the settings dialog's Dynamics page: the three drawings of the X, Y and Z tables
// with their rulers, and the editor that changes a table (dialogs/freq_torque_dialog.h). The editor
// writes straight into the current preferences in memory; the next save stores them. GTK thread only.
#pragma once

#include <gtk/gtk.h>

// The three edit buttons: opens the editor on the clicked button's axis, its twelve points filled from
// the current preferences (points 0 and 1 keep their frequencies).
void on_edit_ft_table_button_clicked(GtkButton* button, gpointer data);
// The editor's OK: hides it and stores the corrected points into the table of its axis in the
// preferences current at this moment, then sets all three curves' rulers again.
void on_freq_torque_ok_button_clicked(GtkButton* button, gpointer data);
// Draws the curve of the area's axis; true (done) without an area or before the settings dialog exists.
gboolean on_torque_freq_curve_expose_event(GtkWidget* widget, GdkEventExpose* event, gpointer data);
// Sets a curve's rulers to its table (frequency 0 to the largest; torque 1.1 times the largest down to 0)
// and has the curve drawn again.
void setTorqueCurveRulers(GtkWidget* curve, GtkWidget* hruler, GtkWidget* vruler, const double* freq,
                          const double* torque);
// setTorqueCurveRulers for the X, Y and Z curves of the settings dialog with the current tables.
void setAllTorqueCurveRulers();
