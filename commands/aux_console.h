// The auxiliary console: up to 40 toggle buttons that switch driver outputs or the controller's
// internal flags by hand, and 40 indicators of inputs or flags, as the console set-up configured them.
// Numbers below 900 are driver I/O, 900 .. 915 the internal flags (plcFlags), -1 not used; any other
// number is neither written nor shown on.
#pragma once

#include <gtk/gtk.h>

// Menu auxiliary_console, toolbar console_button: refused with "Controller is running !" while the
// controller runs, nothing without one. Builds the console on first use, shows it next to the main
// window, refreshes it once and adds one more one-second refresh (each opening adds one; each ends
// once the console is hidden or the controller runs).
void on_auxiliary_console_activate(GtkAction* action, gpointer data);

// Appends four toggle buttons "button%d" (0 .. 39) to each of the console's toolbars toolbar1 ..
// toolbar10, up to the first toolbar missing, and hides a toolbar whose four buttons are all disabled.
// Called once, after the console is built.
void buildConsoleToolbars();

// The refresh timeout: buttons follow their outputs and flags, enabled indicators their inputs and
// flags. FALSE (the timeout ends) without a controller, while it runs, or while the console is not shown.
gboolean refreshConsoleInputs(gpointer data);

// "clicked" of the console's button of that index (the data): writes the button's state to its output
// or flag. A click while the controller runs is refused with "Controller is running !" and the button
// goes back to its state.
void on_console_output_button_clicked(GtkToggleToolButton* button, gpointer index);
