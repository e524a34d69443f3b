// The manual controls window: moves the head to an absolute position typed in (X, Y and Z in the length
// unit, A, B and C in degrees) at a given speed, with a chosen tool, tool state and head position, all
// carried out by Execute (keypad Enter). A plain window, not modal, so the main window stays usable
// beside it. The builder only builds, names and connects; the manual commands fill it and read it back.
#pragma once

#include "dialogs/dialog_layout.h"

#include <gtk/gtk.h>

// The window's tables, for the dialog engine.
DialogLayout manualControlsDialogLayout();

// A new manual_controls_dialog, not shown.
GtkWidget* create_manual_controls_dialog();
