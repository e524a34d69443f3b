// The pen-to-tool table's settings: the check item that lets drawing imports use the table, the dialog
// that edits its 20 rows, and the dialog's two buttons that save the table to and load it from ".qct"
// files. OK reads the dialog back; Save (which first reads it back) and Load take effect at once, so a
// later Cancel does not undo them. Nothing here saves the preferences.
#pragma once

#include <gtk/gtk.h>

// Menu tool_convertion: builds g_import_draw_tool_dialog on first use, its units label showing the
// length unit of that moment; fills it from the preferences' table and runs it until OK (which reads
// it back) or Cancel. Nothing is shown while the preferences hold no table.
void on_tool_convertion_activate(GtkAction* action, gpointer data);

// Fills the dialog from the preferences' table (fill), or reads the dialog back into it.
void syncImportToolDialog(bool fill);

// The dialog's load_button and save_button.
void on_import_draw_tool_load_button_clicked(GtkButton* button, gpointer data);
void on_import_draw_tool_save_button_clicked(GtkButton* button, gpointer data);

// Check item use_2d_drawing_import_tool_table: import_tool_table_enabled follows its state.
void on_use_2d_drawing_import_tool_table_activate(GtkAction* action, gpointer data);
