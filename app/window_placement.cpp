#include "app/window_placement.h"

namespace {

constexpr int kOffset = 200;

}  // namespace

void presentNearWindow(GtkWidget* window, GtkWidget* other) {
    if (!window || !other || !window->window || !other->window) {
        return;
    }
    gint x, y;
    gdk_window_get_position(other->window, &x, &y);
    gdk_window_move(window->window, x + kOffset, y + kOffset);
    gtk_window_set_keep_above(GTK_WINDOW(window), TRUE);
    gtk_window_present(GTK_WINDOW(window));
}
