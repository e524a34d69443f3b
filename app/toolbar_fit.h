// Toolbars that fit the window instead of widening it: they show their buttons in the style the operator
// chose while the buttons fit, drop the labels (icons only) once the room is narrower, and fold what
// still does not fit behind GTK's overflow arrow. So the main window can be made as small as its
// default size on any style, and a small screen still shows every button. GTK thread only.
#pragma once

#include <gtk/gtk.h>

// Lets the toolbar be narrower than its buttons; the style it has now counts as chosen.
void fitToolbarToItsRoom(GtkWidget* toolbar);
// The operator's style for a fitted toolbar, shown while its buttons fit in it.
void chooseToolbarStyle(GtkWidget* toolbar, GtkToolbarStyle style);
// The style last chosen for the toolbar (its own style when none was).
GtkToolbarStyle chosenToolbarStyle(GtkWidget* toolbar);
