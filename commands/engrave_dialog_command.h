// The engraving command (menu engrave_image): the engraving dialog filled from and read back into the
// preferences, the checks, homing and the readiness check, then the engraving worker
// (engrave_worker.h) posted and waited for while the status bar shows its progress. GTK thread only.
//
// Cancel changes nothing; Apply stores the dialog and runs it again; closing the window stores it as
// Apply does and ends the command; only OK goes on to engrave.
#pragma once

#include <gtk/gtk.h>

void on_engrave_image_activate(GtkAction* action, gpointer data);
