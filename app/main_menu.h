// The main window's menu bar: six menus (File, Edit, Control, Operation, View, Help) with four submenus,
// their items made from the operator's actions (app/actions.h), each named and registered on the window,
// so lookup_widget finds every item and menu by its name.
#pragma once

#include <gtk/gtk.h>

// Fills the window's main_menubar and keeps the new action group on the window, the accelerators in
// the window's accelerator group. Connects nothing: connectActions does, once the window is built.
GtkActionGroup* buildMainMenus(GtkWidget* window);

// The action group of a window built with its main menus; none for other windows.
GtkActionGroup* mainWindowActions(GtkWidget* window);
