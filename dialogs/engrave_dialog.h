// The raster engraving dialog: where the image lies on the table and how large, how it is mirrored,
// rotated and toned, and the engraving process. The command that opens it fills it, runs it for a
// response and reads it back; the dialog itself only hides when closed.
#pragma once

#include "dialogs/dialog_layout.h"

#include <gtk/gtk.h>

// The dialog's tables, for the dialog engine.
DialogLayout engraveDialogLayout();

// A new engrave_dialog, not shown.
GtkWidget* create_engrave_dialog();
