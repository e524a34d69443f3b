// The line parameters dialog: the cutting parameters shared by the lines selected in the main window
// (tool, speeds, depth, passes, work coordinate system, compensation side and radius, entry pause). Its
// creator fills it from the first selected line, runs it for a response and writes the values back
// after OK; the builder only builds and names.
#pragma once

#include "dialogs/dialog_layout.h"

#include <gtk/gtk.h>

// The dialog's tables, for the dialog engine.
DialogLayout lineParamDialogLayout();

// A new line_param_dialog, not shown.
GtkWidget* create_line_param_dialog();
