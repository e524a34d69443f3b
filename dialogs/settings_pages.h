// The pages of the settings dialog, each adding its widget rows to the dialog's layout in the notebook's
// order. The dialog's frame (dialogs/settings_dialog.cpp) keeps the signal and link tables.
#pragma once

#include "dialogs/dialog_layout.h"

// Page 0: the machine's name, administration, working mode, user interface, server, import, G-code and
// PLC settings.
void addGeneralSetupPage(DialogLayout& layout);
