// The vision settings dialog: target location with a camera (whether it is on, the automatic start,
// the tool of the target lines, the capture-and-locate command, the camera's Z, offset and scale, the
// calibrated image size, the camera's output). The builder only builds and names; the vision commands
// fill it, run it for a response and read it back after OK.
#pragma once

#include "dialogs/dialog_layout.h"

#include <gtk/gtk.h>

// The dialog's tables, for the dialog engine.
DialogLayout visionSettingsDialogLayout();

// A new vision_settings_dialog, not shown.
GtkWidget* create_vision_settings_dialog();
