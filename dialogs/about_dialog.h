// The about window: the program's description, its version and the working hours of the five tools.
// The command that opens it fills the version and the hours; the window itself only hides when closed.
#pragma once

#include "dialogs/dialog_layout.h"

#include <gtk/gtk.h>

// The window's tables, for the dialog engine.
DialogLayout aboutDialogLayout();

// A new about_dialog with its contents shown, the window itself not shown.
GtkWidget* create_about_dialog();
