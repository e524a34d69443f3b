// The editor of one axis's motor curve: twelve points of motor frequency (rpm) and torque (Nm), one
// row each, above OK and Cancel. OK answers through the settings logic (settings/freq_torque.h);
// Cancel, Escape and the close request only hide the window.
#pragma once

#include "dialogs/dialog_layout.h"

#include <gtk/gtk.h>

// The window's tables, for the dialog engine.
DialogLayout freqTorqueDialogLayout();

// A new freq_torque_dialog, its contents shown, the window not.
GtkWidget* create_freq_torque_dialog();
