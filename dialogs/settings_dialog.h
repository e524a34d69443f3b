// The settings dialog: every preference of the machine on the nine pages of one notebook, above a row
// of OK, Apply and Cancel. The builder only builds, names and connects; the settings logic fills the
// widgets from the preferences, reads them back and shows the window. Its texts come through
// dialogGettext.
#pragma once

#include "dialogs/dialog_layout.h"

#include <gtk/gtk.h>

// The dialog's tables, for the dialog engine.
DialogLayout settingsDialogLayout();

// A new settings_dialog, not shown.
GtkWidget* create_settings_dialog();
