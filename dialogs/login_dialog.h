// The login into the production-management server: the user name and the password, asked for in a
// modal GtkDialog that its creator runs for a response. The Cancel and OK buttons only end the run;
// Enter in the fields goes on to the password and then answers OK.
#pragma once

#include "dialogs/dialog_layout.h"

#include <gtk/gtk.h>

// The dialog's tables, for the dialog engine.
DialogLayout loginDialogLayout();

// A new login_dialog, not shown.
GtkWidget* create_login_dialog();
