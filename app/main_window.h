// The operator's window: from top to bottom the menu bar, the tool area (the job file entry, the two
// toolbars and the speed and intensity sliders), the work area (the view between its rulers), the
// coordinates row and the status row. The builder only builds, names and connects: it reads no
// preference, fills the menu bar from the operator's actions (app/main_menu.h), leaves both toolbars
// empty for their own builder, and shows nothing. Other code finds its widgets by their names with
// lookup_widget.
#pragma once

#include "dialogs/dialog_layout.h"

#include <gtk/gtk.h>

// The main window's tables, for the dialog engine.
DialogLayout mainWindowLayout();

// A new main_window, not shown.
GtkWidget* create_main_window();
