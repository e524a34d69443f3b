// The main window's layout: 0 minimal (work area and rulers hidden), 1 normal, 2 normal and
// maximised. The views skip what only a shown work area needs while it is 0.
#pragma once

#include <gtk/gtk.h>

inline int g_layout_mode = 1;

// Switches g_main_window to that layout; nothing when it is the current one or there is no main
// window yet. The minimal layout hides the file row, the rulers and the drawing area and shrinks the
// window to what is left; the normal one shows them again at the window's default size and leaves a
// maximised window maximised; 2 also maximises it.
void setLayoutMode(int mode);

// Sets both toolbars of g_main_window to a GtkToolbarStyle: 0 icons, 1 text, 2 both.
void setToolbarStyle(int style);
