// The drives' commands: re-enabling the drives of a bus-drive machine (QorBUS over UDP) and the
// offline mode, and the configured drive scripts the homing runs before it. GTK thread only.
#pragma once

#include <gtk/gtk.h>

// Runs a configured drive script of more than two characters (shorter ones are no command and are
// skipped). False, after writing "'SCRIPT' returned error status N" to the program log, when it
// ended with any status but 0.
bool runDriveScript(const char* script);

// Menu reneable_drives, and from code (homing, the refresh, a multi-head slave): clears what alarms
// allow, runs rearm_drives_script and re-enables the drives with the gantry realign. The controller
// is marked running meanwhile, so no remote move starts while the drives move.
void on_reneable_drives_activate(GtkAction* action, gpointer data);
// Menu disable_drives: the offline mode (drives off, homing needed; the refresh may re-enable them).
void on_disable_drives_activate(GtkAction* action, gpointer data);
