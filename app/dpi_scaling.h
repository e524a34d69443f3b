// Screens of higher resolution: the main window's fixed-size fields and its rulers are sized for 96
// dots per inch, and grow with the screen's resolution so that their text still fits; a field still
// narrower than its longest text in the font in use grows to hold it.
#pragma once

#include <gtk/gtk.h>

// Scales the size requests of the window's fixed-size entries and the rulers' thickness by the screen's
// resolution over 96; nothing on a screen that reports no resolution.
void scaleMainWindowForDpi(GtkWidget* window);
// Widens each fixed-size entry that is narrower than the longest text it shows, in its own font.
void fitFixedSizeFieldsToTheirTexts(GtkWidget* window);
