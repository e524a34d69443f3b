// The auxiliary console's two windows: the console itself, whose toolbars receive the output buttons and
// whose indicators are labelled from the preferences once it is built, and the frame of its set-up,
// whose button and indicator rows are added by the set-up's own logic. Both only hide when closed.
#pragma once

#include "dialogs/dialog_layout.h"

#include <gtk/gtk.h>

// The console's tables, for the dialog engine.
DialogLayout consoleDialogLayout();
// A new console_dialog, not shown: ten empty toolbars over the 40 indicators input1 .. input40.
GtkWidget* create_console_dialog();

// The set-up's tables, for the dialog engine.
DialogLayout consoleSetupDialogLayout();
// A new console_setup_dialog, not shown: the Output and Input pages with their titles and headings.
GtkWidget* create_console_setup_dialog();
