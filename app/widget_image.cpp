/*
 * Pixels are read back from the widget's X window and written as a PNG; keepOwnPixels, called
 * beforehand on the realized toplevel, keeps covering windows out of that picture.
 */
#include "app/widget_image.h"

#include <X11/extensions/Xcomposite.h>
#include <gdk/gdkx.h>

bool saveWidgetImage(GtkWidget* widget, const char* path) {
    if (!widget || !path || !widget->window || !gdk_window_is_viewable(widget->window)) {
        return false;
    }
    // A widget without a window of its own draws at its allocation in its parent's window.
    const GtkAllocation& area = widget->allocation;
    const int x = GTK_WIDGET_NO_WINDOW(widget) ? area.x : 0;
    const int y = GTK_WIDGET_NO_WINDOW(widget) ? area.y : 0;
    GdkPixbuf* image =
        gdk_pixbuf_get_from_drawable(nullptr, widget->window, nullptr, x, y, 0, 0, area.width, area.height);
    if (!image) {
        return false;
    }
    GError* error = nullptr;
    const bool saved = gdk_pixbuf_save(image, path, "png", &error, nullptr);
    // Set when saving failed; the caller learns of it through the false result alone.
    if (error) {
        g_error_free(error);
    }
    g_object_unref(image);
    return saved;
}

void keepOwnPixels(GtkWidget* toplevel) {
    Display* display = GDK_WINDOW_XDISPLAY(toplevel->window);
    int eventBase = 0;
    int errorBase = 0;
    if (XCompositeQueryExtension(display, &eventBase, &errorBase)) {
        // Automatic redirection leaves it to the X server to paint the stored window onto the
        // screen, so it stays visible as before.
        XCompositeRedirectWindow(display, GDK_WINDOW_XID(toplevel->window), CompositeRedirectAutomatic);
    }
}
