// The jog dialog: the direction buttons that move the axes while held down, the jog step, the six work
// origins G54 to G59 with the buttons that teach them, the head tool, and the current position. The
// builder only builds, names and connects; the jog commands show it, fill it and read it back by the
// names their handlers know (the direction, origin and TCP buttons' handlers read the buttons' own
// names, so those names are fixed).
#pragma once

#include "dialogs/dialog_layout.h"

#include <gtk/gtk.h>

// The dialog's tables, for the dialog engine.
DialogLayout jogDialogLayout();

// A new jog_dialog, not shown.
GtkWidget* create_jog_dialog();
