// Jog mode: while jog_dialog is shown, a worker runs the controller's jog loop and the GTK thread,
// inside its own loop, writes the operator's wishes into the controller's jog command (the seek
// target: directions X..C, S the ramp, F the step, published whole). Entering and leaving, the
// worker, the direction buttons, the step and the focus handling; the tool-change and console
// buttons leave jog mode and enter it again (commands/jog_mode_reentry.cpp). GTK thread only, except
// jogThread.
#pragma once

#include "geometry/path_point.h"

#include <gtk/gtk.h>

class QorControl;

// Every field 0: what the jog vectors hold when jog mode begins.
constexpr PathPoint kClearedJogVector{0, 0, 0, 0, 0, 0, 0, 0, 0};

// The operator's request: X..C the direction of each axis (-1, 0, +1 from buttons and keys), F the
// step (1, 0.1, 0.01 mm or degrees; 0 moves while held), S the ramp, N 0.
inline PathPoint g_jog_vector = kClearedJogVector;
// The vector the keyboard handler handed to the controller last.
inline PathPoint g_jog_vector_sent = kClearedJogVector;

// Toolbar jog_button (0), menu manual_jog (0), the manual controls, slow jog and the PLC's request
// (0); a handler of the jog dialog entering again (1). Returns once jog mode has ended. With reopen 0
// the dialog's work origins are filled from the preferences, with 1 they keep what was typed.
void on_jog_button_clicked(GtkAction* action, gpointer reopen);
// Menu manual_jog: jog mode, origins filled from the preferences.
void on_manual_jog_activate(GtkAction* action, gpointer data);
// The jog worker: the controller's jog loop with jog_output on (argument ignored).
void* jogThread(void* argument);

// pressed and released of the sixteen direction buttons: the button's state tells which.
void on_jog_direction_button_pressed(GtkButton* button, gpointer data);
// focus_in_event and focus_out_event of jog_dialog: every axis stops. Returns TRUE.
gboolean on_jog_dialog_focus_in_event(GtkWidget* widget, GdkEventFocus* event, gpointer data);
// change_tool_button: the chosen head tool, then jog mode again.
void on_change_tool_button_clicked(GtkButton* button, gpointer data);
// console_button: the auxiliary console while it is open, then jog mode again.
void on_jog_console_button_clicked(GtkButton* button, gpointer data);

// The direction on the machine of a button's or key's direction on screen: mirrored axes and the
// rotated view turn X and Y round, mirror_z turns Z; A to C keep theirs. Only the axes a press sets
// are turned, so an axis already held keeps its sense.
double orientedJogDirection(double PathPoint::*axis, double value);
// The selected step: 1, 0.1 or 0.01 from the step buttons in that order, else 0 (continuous).
double selectedJogStep();
// The head tool chosen in the dialog (tool0..tool5_radiobutton), -1 when none of them is active.
int chosenHeadTool();
// Hands directions, ramp and step to the controller's jog command in one piece.
void sendJogCommand(const PathPoint& vector);
// Switches jog_output (when one is configured) on or off.
void writeJogOutput(QorControl& controller, bool on);
// Hides the live Z and radial adjustment dialogs, where they were built.
void hideLiveAdjustmentDialogs();
// Jog motion, manual moves and the live Z and radial adjustments of a job do not mix: those are
// forgotten.
void cancelLiveAdjustments(QorControl& controller);
// Ends the jog loop and waits (without GTK iterations) until the jog worker has ended.
void endJogWorker();
