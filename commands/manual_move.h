// The manual controls: manual_controls_dialog moves the machine to typed coordinates with a chosen
// head tool, head and tool state; it also stores the material-thickness measuring point and switches
// to jog mode (seek mode is commands/seek_mode). The escape command moves the tool 2 mm out of the
// material along the running program's escape vector. GTK thread only.
#pragma once

#include <gtk/gtk.h>

struct UIValue;

// Menu manual_controls and toolbar manual_button: the dialog, or jog mode when
// QORCONTROL_DISABLE_MANUAL_MOVE is set, or the live Z adjustment while a job runs in 3-D.
void on_manual_controls_activate(GtkAction* action, gpointer data);
// The same with no widget.
void showManualControls();
// execute_button: head up or down, the tool change, the move on a worker, then the tool state.
void on_execute_button_clicked(GtkButton* button, gpointer data);
// measure_point_button: the typed X and Y become the material-thickness measuring start, saved at
// once; the current job forgets its measured points.
void on_measure_point_button_clicked(GtkButton* button, gpointer data);
// switch_to_jog_button: the dialog goes, jog mode comes.
void on_switch_to_jog_button_clicked(GtkButton* button, gpointer data);
// Menu escape_from_material: 2 mm along the program's escape vector at home_speed, then a stop that
// leaves the machine needing homing.
void on_escape_from_material_activate(GtkAction* action, gpointer data);

// Offers homing (asking first, as the home button does) when the controller must home or its driver
// is not ready. True when the controller is there and need not home afterwards; with checkReady,
// a controller found not ready after the offer (the operator was told) counts as false too.
bool manualMoveReferenced(bool checkReady);
