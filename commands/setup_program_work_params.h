// The working-parameters command: an outside editor (the preference work_param_cmd) changes the
// saved preferences file, which is then read back with a new controller. GTK thread only.
#pragma once

#include <gtk/gtk.h>

// Menu working_parameters. Without an editor configured (a command shorter than two characters) it
// opens the settings dialog instead. The editor gets the preferences file as its "$1", never pasted
// into its command line, so no folder name can change what runs.
void on_working_parameters_activate(GtkAction* action, gpointer data);
