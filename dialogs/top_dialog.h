// The top programs dialog: twelve programs the operator uses most, laid out like a numeric keypad so
// one key loads a program and Enter starts it, with Start, Pause and Stop. The builder only builds,
// names and connects; the operator commands label the program buttons, show the dialog and answer its
// keys and buttons.
#pragma once

#include "dialogs/dialog_layout.h"

#include <gtk/gtk.h>

// The dialog's tables, for the dialog engine.
DialogLayout topDialogLayout();

// A new top_dialog, not shown.
GtkWidget* create_top_dialog();
