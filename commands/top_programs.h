// Top programs: twelve slots of G-code files the operator uses most, saved from the current job and
// loaded again from the top dialog with one key each, the keys laid out like a numeric keypad. The
// dialog's Start, Pause and Stop buttons are the job execution commands'. GTK thread only.
#pragma once

#include <gtk/gtk.h>

// Menu save_to_top: asks for the slot's key and a name, writes the job into the slot's file and names
// the slot (saved with the next save of the preferences).
void on_save_to_top_activate(GtkAction* action, gpointer data);
// Toolbar top_button and menu top_used_files: shows the top dialog, built on first use, beside the main
// window.
void on_top_button_clicked(GtkAction* action, gpointer data);
void on_top_used_files_activate(GtkAction* action, gpointer data);
// top_dialog's key presses and releases: a released slot key chooses that slot, the other keys start,
// pause, stop or hide. No key reaches the dialog's widgets, so the result is always true.
gboolean on_top_dialog_key_press_event(GtkWidget* dialog, GdkEventKey* event, gpointer data);
// program1_radiobutton ... program12_radiobutton becoming active: loads that slot's program.
void on_program_radiobutton_toggled(GtkToggleButton* button, gpointer data);
