// GTK 2 adds an arrow key without modifiers (keypad arrows included) to an accelerator group but never
// activates it: gtk_accelerator_valid refuses such keys, so the focused widget takes them to move the
// focus. A window whose key rows bind one answers it itself.
#pragma once

#include "dialogs/dialog_layout.h"

#include <gtk/gtk.h>

#include <vector>

// When a key row binds a key GTK refuses as an accelerator, the toplevel activates its accelerator
// groups for that key on a key press: after the handlers connected before, as GTK would run its
// accelerators, and before the focused widget sees the key.
void answerRefusedAccelerators(GtkWidget* toplevel, const std::vector<AcceleratorRow>& keys);
