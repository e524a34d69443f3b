// The work area as the main window holds it: the viewport between its two rulers, in a window of its
// own, for the tests that draw on it.
#pragma once

#include <gtk/gtk.h>

namespace testsupport {

// A new window (not shown) whose viewport asks for width x height and makes drawing_area when mapped.
// The rulers and the viewport are registered under their names; the viewport comes back in viewport.
GtkWidget* workAreaWindow(int width, int height, GtkWidget** viewport);

}  // namespace testsupport
