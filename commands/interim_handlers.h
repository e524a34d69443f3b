// Operator commands of the main window whose work is not built yet. Each body only writes
// "interim handler: NAME" to the program log; the issue that builds a command deletes its body here.
#pragma once

#include <gtk/gtk.h>

struct PathPoint;

// Always true, so that GTK never destroys the main window by itself.
gboolean on_main_window_delete_event(GtkWidget* widget, GdkEvent* event, gpointer data);
// False: every key is left to GTK.
gboolean on_main_window_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer data);
void on_file_entry_activate(GtkEntry* entry, gpointer data);
// The coordinate displays' switches (not interim): relative coordinates and the tool point.
void on_relcoord_togglebutton_toggled(GtkToggleButton* button, gpointer data);
void on_tcpcoord_togglebutton_toggled(GtkToggleButton* button, gpointer data);
void on_status_button_clicked(GtkButton* button, gpointer data);
void on_disable_tool_button_clicked(GtkButton* button, gpointer data);
// The job-run worker's move to its park point at the end of a job (on the worker thread).
void moveToParkPosition(const PathPoint& target);
