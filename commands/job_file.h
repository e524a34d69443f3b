// The job file commands: what brings a job file into the main window (the file entry, open, merge, the
// outside editor) and what takes it out again (save as a CNC program). loadJobFile is the one way the
// rest of the program replaces the current job by a file. Every load and merge is refused while the
// controller runs or the execution-time estimate runs the job. GTK thread only.
#pragma once

#include <gtk/gtk.h>

// Puts path into the main window's file_entry and loads it as on_file_entry_activate does, dropping
// the workpiece rotation. A main window without its file_entry ends the program with status 1.
void loadJobFile(const char* path);
// file_entry's activation: replaces the current job by the file the entry names. The old job goes
// first, so an unreadable file leaves an empty job. data: 1 keeps the workpiece rotation (the reload
// after editing), anything else drops it.
void on_file_entry_activate(GtkEntry* entry, gpointer data);
// Menu open_file and toolbar open_button: asks for a file and loads it.
void on_open_file_activate(GtkAction* action, gpointer data);
void on_open_button_clicked(GtkAction* action, gpointer data);
// Menu merge_file: the lines of a second drawing join the current one, 10 mm right of it (above it
// when the table is too short in X), and end selected. Without a job it opens instead.
void on_merge_file_activate(GtkAction* action, gpointer data);
// Menu edit_program_file: the current job file in the operator's text editor ($VISUAL, else $EDITOR in
// a terminal, given "--" and the path), reloaded with its rotation once the editor exits 0 while the
// file entry still names it. Returns at once: the main loop watches the editor end.
void on_edit_program_file_activate(GtkAction* action, gpointer data);
// Menu save_cnc_file: the current job written as a CNC program; ".cnc" is appended to a name that
// holds it nowhere.
void on_save_cnc_file_activate(GtkAction* action, gpointer data);
// Menu load_table_image: no camera over the table here, so nothing.
void on_load_table_image_activate(GtkAction* action, gpointer data);
