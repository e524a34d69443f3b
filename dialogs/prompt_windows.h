// The three prompt windows through which the program speaks to the operator outside the main window:
// a message, a question answered Yes, No or Cancel, and a value asked for. They are plain modal
// windows, not GtkDialogs: their callers show them and wait in a nested loop until a button hides
// them, so each has one Escape key, on the button that closes it without an answer.
#pragma once

#include "dialogs/dialog_layout.h"

#include <gtk/gtk.h>

// The windows' tables, for the dialog engine.
DialogLayout messageDialogLayout();
DialogLayout questionDialogLayout();
DialogLayout valueDialogLayout();

// A new message_dialog, question_dialog or value_dialog, not shown.
GtkWidget* create_message_dialog();
GtkWidget* create_question_dialog();
GtkWidget* create_value_dialog();
