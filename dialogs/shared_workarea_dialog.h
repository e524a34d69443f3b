// The shared working area settings dialog of a machine whose heads share one table: whether this head
// takes part, the shared-area server's address, this head's area id, how far the head reaches around
// its reference position, and what a slave head asks of the master. The builder only builds and names;
// the multi-head commands fill it, run it for a response and read it back after OK.
#pragma once

#include "dialogs/dialog_layout.h"

#include <gtk/gtk.h>

// The dialog's tables, for the dialog engine.
DialogLayout sharedWorkareaDialogLayout();

// A new shared_workarea_dialog, not shown.
GtkWidget* create_shared_workarea_dialog();
