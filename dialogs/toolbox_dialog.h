// The tool warehouse dialog: one row of the table for each of the warehouse's 95 tools under sixteen
// column headings, with the buttons that accept the table, load another from a file or save it. The
// builder makes the headings and the unit row only; the operator commands make rows 1 to 95 once after
// the first build (they find the table as `tool_table` and the tooltips object as "tooltips"), fill them
// at every showing and read them back.
#pragma once

#include "dialogs/dialog_layout.h"

#include <gtk/gtk.h>

// The dialog's tables, for the dialog engine.
DialogLayout toolboxDialogLayout();

// A new toolbox_dialog, not shown, rows 1 to 95 of its table empty.
GtkWidget* create_toolbox_dialog();
