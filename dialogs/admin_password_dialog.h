// The administrator password window that askPassword shows for the settings lock: a hidden-text entry
// beside a warning icon, above OK and Cancel. OK and Enter in the entry answer through the lock's
// handlers; Cancel, Escape and the close request only hide the window, so the prompt gets no answer.
#pragma once

#include "dialogs/dialog_layout.h"

#include <gtk/gtk.h>

// The window's tables, for the dialog engine.
DialogLayout adminPasswordDialogLayout();

// A new admin_password_dialog, its contents shown, the window not.
GtkWidget* create_admin_password_dialog();
