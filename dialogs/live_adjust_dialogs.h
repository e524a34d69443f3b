// The two dialogs that correct a running job: the live Z offset (up and down in small steps, or four
// times larger ones) and the radial adjustment left or right of the path. Neither is modal, so the
// operator keeps working in the main window, and both hand their keys on to it.
#pragma once

#include "dialogs/dialog_layout.h"

#include <gtk/gtk.h>

// The dialogs' tables, for the dialog engine.
DialogLayout manualOffsetDialogLayout();
DialogLayout radialAdjustmentDialogLayout();

// A new manual_offset_dialog or radial_adjustment_dialog, not shown.
GtkWidget* create_manual_offset_dialog();
GtkWidget* create_radial_adjustment_dialog();
