// The main window's two toolbars: file_toolbar (open, top) and commands_toolbar (run, home, manual
// moves, zoom, console). Each button is a proxy of one of the operator's actions (app/actions.h), so it
// runs what the action's row binds and greys out with it, but shows a label, tooltip and icon of its
// own.
#pragma once

#include <gtk/gtk.h>

// One button of a toolbar, or a space when it has no name.
struct ToolbarButton {
    const char* name;
    const char* action;  // the row of the action table it activates
    const char* pixmap;  // file name in the pixmap folders
    const char* label;   // with mnemonic underscores
    const char* tooltip;
};

// Appends the button to the toolbar, named, shown and registered on the window under its name; its
// image is an empty one, with a warning, when no pixmap folder has the file. Returns the new tool item;
// none when the window has no action of that name. A space appends an undrawn separator and returns it.
GtkWidget* appendToolbarButton(GtkWidget* window, GtkWidget* toolbar, const ToolbarButton& button);

// Fills the main window's file_toolbar and commands_toolbar with their buttons, in order; returns the
// last button made.
GtkWidget* createMainToolbars(GtkWidget* window);
