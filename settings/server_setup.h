// The command server's set-up: its ten accounts, the allow and deny address rules, which rule decides
// by default, and the request log, edited in server_dialog and kept in the preferences. The server takes
// them when it is made, so they act from the next start; the preferences are saved at exit.
#pragma once

#include <gtk/gtk.h>

// Menu server_setup: builds the dialog on first use, fills it from currentPrefs() and runs it. Cancel
// keeps the preferences; OK, Apply and the window's close read the dialog back (texts cut to their
// fields) and set g_save_on_exit; Apply keeps the dialog open for another round.
void on_server_setup_activate(GtkAction* action, gpointer data);
