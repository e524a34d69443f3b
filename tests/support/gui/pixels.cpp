#include "tests/support/gui/pixels.h"

namespace testsupport {

std::optional<Rgb> readPixel(GtkWidget* widget, int x, int y) {
    if (!widget->window || !gdk_window_is_viewable(widget->window)) {
        return std::nullopt;
    }
    // A widget without a window of its own draws at its allocation in its parent's window.
    if (GTK_WIDGET_NO_WINDOW(widget)) {
        x += widget->allocation.x;
        y += widget->allocation.y;
    }
    GdkPixbuf* shot = gdk_pixbuf_get_from_drawable(nullptr, widget->window, nullptr, x, y, 0, 0, 1, 1);
    if (!shot) {
        return std::nullopt;
    }
    const guchar* rgb = gdk_pixbuf_get_pixels(shot);
    const Rgb pixel{rgb[0], rgb[1], rgb[2]};
    g_object_unref(shot);
    return pixel;
}

}  // namespace testsupport
