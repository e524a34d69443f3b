// The tool warehouse dialog (toolbox_dialog, g_toolbox_dialog): the warehouse as a table of 95 tool
// rows, taken back into the warehouse by OK, replaced from a table file by Open and written to one by
// Save. GTK thread only.
#pragma once

#include <gtk/gtk.h>

// Menu tool_warehouse_setup: builds the dialog on first use, fills it and keeps the GUI running until
// it is hidden.
void on_tool_warehouse_setup_activate(GtkAction* action, gpointer data);
void on_toolbox_ok_button_clicked(GtkButton* button, gpointer data);
// Cancel (its Escape too) and the close box hide the dialog; while the change OK started works the
// machine they stop it instead, and the dialog stays until the change has ended.
void on_toolbox_cancel_button_clicked(GtkButton* button, gpointer data);
gboolean on_toolbox_dialog_delete_event(GtkWidget* dialog, GdkEvent* event, gpointer data);
void on_toolbox_open_button_clicked(GtkButton* button, gpointer data);
void on_toolbox_save_button_clicked(GtkButton* button, gpointer data);

// The 95 rows on the built dialog, once.
void buildToolboxTableRows();
// Shows the current warehouse; nothing before the dialog is built.
void fillToolboxDialog();
// Takes the rows into a copy of the warehouse. Only a table whose toggled tools use each holder once
// and whose loaded tools still sit on their own holders is published as the warehouse and applied to
// the controller (with automatic tool changing, the tools changed at once by a worker while the window
// keeps drawing, the toggles choosing the tool and the tool programs saying which tools are loaded);
// false, after telling the operator, otherwise, while the controller runs, and when the change's worker
// found the machine held by another command (the warehouse then stays as it was).
bool readToolboxDialog();
