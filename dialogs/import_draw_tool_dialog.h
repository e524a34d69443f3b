// The editor of the pen-to-tool table: 20 rows of nine columns (active, pen, tool, compensation side,
// depth, passes, advance and descent speeds, fill) under a header row, with the depth's unit in the
// row below them, and Cancel, OK, Save and Load in the action area. The command that opens it fills
// it from the preferences' table and runs it for a response.
#pragma once

#include "dialogs/dialog_layout.h"

#include <gtk/gtk.h>

// The dialog's tables, for the dialog engine.
DialogLayout importDrawToolDialogLayout();

// A new import_draw_tool_dialog with its contents shown, the dialog itself not shown.
GtkWidget* create_import_draw_tool_dialog();
