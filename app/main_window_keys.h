// Keys in the main window. GTK 2 runs a window's accelerators before the focused widget sees the key,
// so Ctrl+V typed into the file entry would switch the vacuum on and Ctrl+X would leave the program.
// Here an editable entry that the operator has put the focus in gets each key first; what it does not
// use (F2, Ctrl+KP+) goes on to the window's key handler and the accelerators as before. Shift+F10,
// which an entry takes for its context menu, always reaches Disable Drives. The window starts with no
// widget focused, so every shortcut works after start.
#pragma once

#include <gtk/gtk.h>

void letFocusedEntryTakeKeysFirst(GtkWidget* window);
