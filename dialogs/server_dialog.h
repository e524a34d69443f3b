// The command server's access settings: ten user accounts, the addresses allowed and denied, the
// default for the others, and the access log. The builder only builds and names; the server set-up
// command fills it, runs it for a response (OK, Apply or Cancel) and reads it back. The dialog is no
// entry of the dialog registry, so the command server can neither list nor find it, nor read its
// passwords.
#pragma once

#include "dialogs/dialog_layout.h"

#include <gtk/gtk.h>

// The dialog's tables, for the dialog engine.
DialogLayout serverDialogLayout();

// A new server_dialog, not shown.
GtkWidget* create_server_dialog();
