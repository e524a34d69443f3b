// Reading back what a widget shows on the X server.
#pragma once

#include <gtk/gtk.h>

#include <optional>

namespace testsupport {

struct Rgb {
    int r, g, b;
};

// The colour at (x, y) of the widget's area; none when the widget is not on the screen.
std::optional<Rgb> readPixel(GtkWidget* widget, int x, int y);

}  // namespace testsupport
