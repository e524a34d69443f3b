#include "app/window_placement.h"

#include <algorithm>

namespace {

constexpr int kOffset = 200;

// The wanted place, moved back as far as the window needs to stay on its screen: on a small screen the
// offset put the jog dialog's OK button below the screen's edge.
int keptOnScreen(int wanted, int size, int screenSize) {
    return std::max(0, std::min(wanted, screenSize - size));
}

// What the window manager's frame adds to the window's own size (nothing before it framed it).
GdkRectangle frameAround(GtkWidget* window) {
    GdkRectangle frame;
    gdk_window_get_frame_extents(window->window, &frame);
    gint width, height;
    gdk_drawable_get_size(window->window, &width, &height);
    return {0, 0, frame.width - width, frame.height - height};
}

// The window's outer size: at least what GTK will give it (a window just shown may not have its size
// yet), in a frame like other's while the window manager has not framed it yet.
GdkRectangle outerSize(GtkWidget* window, GtkWidget* other) {
    GtkRequisition asked;
    gtk_widget_size_request(window, &asked);
    gint width, height;
    gdk_drawable_get_size(window->window, &width, &height);
    gint configured, configuredHeight;
    gtk_window_get_size(GTK_WINDOW(window), &configured, &configuredHeight);
    GdkRectangle frame = frameAround(window);
    if (frame.width <= 0 && frame.height <= 0) {
        frame = frameAround(other);
    }
    frame.width += std::max({width, asked.width, configured});
    frame.height += std::max({height, asked.height, configuredHeight});
    return frame;
}

}  // namespace

void presentNearWindow(GtkWidget* window, GtkWidget* other) {
    if (!window || !other || !window->window || !other->window) {
        return;
    }
    gint x, y;
    gdk_window_get_position(other->window, &x, &y);
    const GdkRectangle frame = outerSize(window, other);
    GdkScreen* screen = gtk_widget_get_screen(window);
    gdk_window_move(window->window, keptOnScreen(x + kOffset, frame.width, gdk_screen_get_width(screen)),
                    keptOnScreen(y + kOffset, frame.height, gdk_screen_get_height(screen)));
    gtk_window_set_keep_above(GTK_WINDOW(window), TRUE);
    gtk_window_present(GTK_WINDOW(window));
}
