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

// The window's frame, or one like other's while the window manager has not framed it yet.
GdkRectangle frameOf(GtkWidget* window, GtkWidget* other) {
    const GdkRectangle frame = frameAround(window);
    return frame.width <= 0 && frame.height <= 0 ? frameAround(other) : frame;
}

// The window's outer size: at least what GTK will give it (a window just shown may not have its size
// yet), in its frame.
GdkRectangle outerSize(GtkWidget* window, GtkWidget* other) {
    GtkRequisition asked;
    gtk_widget_size_request(window, &asked);
    gint width, height;
    gdk_drawable_get_size(window->window, &width, &height);
    gint configured, configuredHeight;
    gtk_window_get_size(GTK_WINDOW(window), &configured, &configuredHeight);
    GdkRectangle frame = frameOf(window, other);
    frame.width += std::max({width, asked.width, configured});
    frame.height += std::max({height, asked.height, configuredHeight});
    return frame;
}

// The dialog's content, all of its box but the buttons and their separator (packed at its end), moved
// into a scrolled window in its place; none when it has none.
GtkWidget* scrolledContent(GtkDialog* dialog) {
    GtkBox* box = GTK_BOX(dialog->vbox);
    GtkWidget* content = gtk_vbox_new(FALSE, box->spacing);
    GList* children = gtk_container_get_children(GTK_CONTAINER(box));
    int moved = 0;
    for (GList* item = children; item; item = item->next) {
        GtkWidget* child = GTK_WIDGET(item->data);
        gboolean expand, fill;
        guint padding;
        GtkPackType pack;
        gtk_box_query_child_packing(box, child, &expand, &fill, &padding, &pack);
        if (pack == GTK_PACK_START) {
            gtk_widget_reparent(child, content);
            gtk_box_set_child_packing(GTK_BOX(content), child, expand, fill, padding, pack);
            ++moved;
        }
    }
    g_list_free(children);
    if (moved == 0) {
        gtk_widget_destroy(content);
        return nullptr;
    }
    GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_add_with_viewport(GTK_SCROLLED_WINDOW(scrolled), content);
    gtk_viewport_set_shadow_type(GTK_VIEWPORT(gtk_bin_get_child(GTK_BIN(scrolled))), GTK_SHADOW_NONE);
    gtk_box_pack_start(box, scrolled, TRUE, TRUE, 0);
    gtk_box_reorder_child(box, scrolled, 0);
    gtk_widget_show(content);
    gtk_widget_show(gtk_bin_get_child(GTK_BIN(scrolled)));
    gtk_widget_show(scrolled);
    return scrolled;
}

// A scroll bar's breadth with its spacing from the content.
int scrollbarRoom(GtkWidget* scrolled) {
    GtkRequisition asked;
    gtk_widget_size_request(GTK_SCROLLED_WINDOW(scrolled)->vscrollbar, &asked);
    gint spacing = 0;
    gtk_widget_style_get(scrolled, "scrollbar-spacing", &spacing, nullptr);
    return asked.width + spacing;
}

// Where a fitted dialog keeps its scrolled content.
constexpr const char* kScrolledContentKey = "qor-scrolled-content";

// The dialog's scrolled content: made the first time the dialog's outer size passes the screen's, kept
// after; none for any other window.
GtkWidget* fittingContent(GtkWidget* window, const GdkRectangle& outer, int screenWidth, int screenHeight) {
    auto* scrolled = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(window), kScrolledContentKey));
    if (scrolled || (outer.width <= screenWidth && outer.height <= screenHeight) || !GTK_IS_DIALOG(window)) {
        return scrolled;
    }
    scrolled = scrolledContent(GTK_DIALOG(window));
    g_object_set_data(G_OBJECT(window), kScrolledContentKey, scrolled);
    return scrolled;
}

// A dialog whose outer size passes the screen's keeps its buttons on the screen: its content scrolls,
// as large as the screen leaves it, and a fitted dialog is sized to its content again at each present
// (a screen-sized window for every later message would be out of place). The outer size it then has;
// outer unchanged for any other window.
GdkRectangle fittedToScreen(GtkWidget* window, GtkWidget* other, GdkRectangle outer, int screenWidth,
                            int screenHeight) {
    GtkWidget* scrolled = fittingContent(window, outer, screenWidth, screenHeight);
    if (!scrolled) {
        return outer;
    }
    GtkRequisition content, whole;
    gtk_widget_size_request(gtk_bin_get_child(GTK_BIN(gtk_bin_get_child(GTK_BIN(scrolled)))), &content);
    gtk_widget_set_size_request(scrolled, content.width, content.height);
    gtk_widget_size_request(window, &whole);
    // The room the screen leaves the content besides the frame and what the window adds around it at
    // its whole size (borders, the buttons); a scroll bar takes room across its own direction.
    const GdkRectangle frame = frameOf(window, other);
    const int roomWidth = screenWidth - frame.width - (whole.width - content.width);
    const int roomHeight = screenHeight - frame.height - (whole.height - content.height);
    const int bar = scrollbarRoom(scrolled);
    const int width = std::min(content.width + (content.height > roomHeight ? bar : 0), roomWidth);
    const int height = std::min(content.height + (content.width > roomWidth ? bar : 0), roomHeight);
    gtk_widget_set_size_request(scrolled, std::max(width, 1), std::max(height, 1));
    GtkRequisition after;
    gtk_widget_size_request(window, &after);
    gtk_window_resize(GTK_WINDOW(window), after.width, after.height);
    // The window manager may pass through the window's earlier size on its way to this one, and GTK then
    // asks for that size back: a window bounded by the screen cannot be left larger than it.
    GdkGeometry bound{};
    bound.max_width = screenWidth - frame.width;
    bound.max_height = screenHeight - frame.height;
    gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &bound, GDK_HINT_MAX_SIZE);
    return {0, 0, frame.width + after.width, frame.height + after.height};
}

}  // namespace

void presentNearWindow(GtkWidget* window, GtkWidget* other) {
    if (!window || !other || !window->window || !other->window) {
        return;
    }
    gint x, y;
    gdk_window_get_position(other->window, &x, &y);
    GdkScreen* screen = gtk_widget_get_screen(window);
    const int screenWidth = gdk_screen_get_width(screen), screenHeight = gdk_screen_get_height(screen);
    const GdkRectangle frame =
        fittedToScreen(window, other, outerSize(window, other), screenWidth, screenHeight);
    gdk_window_move(window->window, keptOnScreen(x + kOffset, frame.width, screenWidth),
                    keptOnScreen(y + kOffset, frame.height, screenHeight));
    gtk_window_set_keep_above(GTK_WINDOW(window), TRUE);
    gtk_window_present(GTK_WINDOW(window));
}
