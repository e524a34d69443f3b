// The console set-up: the maker's configuration of the auxiliary console's 40 output buttons (label,
// output number, icon, enabled) and 40 input indicators (label, input number, enabled), edited in
// console_setup_dialog and kept in the preferences in memory until their next save.
#pragma once

#include <gtk/gtk.h>

// Adds the 40 button rows and the 40 indicator rows to g_console_setup_dialog's tables, once, after
// the dialog is built; nothing when there is no dialog.
void buildConsoleSetupTables();

// Menu console_setup: builds the dialog on first use, fills it from currentPrefs(), runs it, and only on OK
// reads it back into currentPrefs(). A row widget that is missing ends the fill before anything is shown.
void on_console_setup_activate(GtkAction* action, gpointer data);
