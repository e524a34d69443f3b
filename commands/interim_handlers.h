// Operator commands of the main window whose work is not built yet. Each body only writes
// "interim handler: NAME" to the program log; the issue that builds a command deletes its body here.
#pragma once

#include <gtk/gtk.h>

struct PathPoint;

void on_file_entry_activate(GtkEntry* entry, gpointer data);
void on_status_button_clicked(GtkButton* button, gpointer data);
void on_disable_tool_button_clicked(GtkButton* button, gpointer data);
// The job-run worker's move to its park point at the end of a job (on the worker thread).
void moveToParkPosition(const PathPoint& target);
