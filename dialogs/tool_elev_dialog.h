// The tool elevation dialog: the three Z heights of a head tool under Z control (the approach Z at the
// material top, the clearance for rapid moves, the depth). Its creator runs it for a response; the
// builder only builds and names, and the tool number it shows cannot be edited.
#pragma once

#include "dialogs/dialog_layout.h"

#include <gtk/gtk.h>

// The dialog's tables, for the dialog engine.
DialogLayout toolElevDialogLayout();

// A new tool_elev_dialog, not shown.
GtkWidget* create_tool_elev_dialog();
