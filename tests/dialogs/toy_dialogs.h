// Small windows built by the dialog engine for its own tests: one with every convention of the
// builders (a GtkDialog with form rows, a combo, a radio group, image buttons, a numbered family, a
// notebook, signals, an Escape key, a mnemonic link, focus and default) and a quiet one with no tooltip
// and no key.
#pragma once

#include "dialogs/dialog_layout.h"

DialogLayout toyDialogLayout();
DialogLayout quietWindowLayout();
