#include "app/window_placement.h"

#include <algorithm>

namespace {

constexpr int kOffset = 200;

// The wanted place, moved back as far as the window needs to stay on its screen: on a small screen the
// offset put the jog dialog's OK button below the screen's edge.
int keptOnScreen(int wanted, int size, int screenSize) {
    return std::max(0, std::min(wanted, screenSize - size));
}

}  // namespace

void presentNearWindow(GtkWidget* window, GtkWidget* other) {
    if (!window || !other || !window->window || !other->window) {
        return;
    }
    gint x, y;
    gdk_window_get_position(other->window, &x, &y);
    GdkRectangle frame;
    gdk_window_get_frame_extents(window->window, &frame);
    GdkScreen* screen = gtk_widget_get_screen(window);
    gdk_window_move(window->window, keptOnScreen(x + kOffset, frame.width, gdk_screen_get_width(screen)),
                    keptOnScreen(y + kOffset, frame.height, gdk_screen_get_height(screen)));
    gtk_window_set_keep_above(GTK_WINDOW(window), TRUE);
    gtk_window_present(GTK_WINDOW(window));
}
