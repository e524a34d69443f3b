/*
 * Keeps widget lookups per window, with a GObject weak pointer to notice a destroyed window, and
 * wraps GTK's colour calls.
 */
#include "app/coordinate_display_widgets.h"

#include "app/widget_lookup.h"

KeptWidgets::~KeptWidgets() {
    // Otherwise the window's end would write null into a KeptWidgets that no longer exists.
    if (window_) {
        g_object_remove_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
    }
}

const std::vector<GtkWidget*>& KeptWidgets::of(GtkWidget* window) {
    // A destroyed window has left window_ null, so a new one at the same address still counts as
    // fresh.
    fresh_ = window != window_;
    if (!fresh_) {
        return widgets_;
    }
    if (window_) {
        g_object_remove_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
    }
    window_ = window;
    g_object_add_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
    widgets_.clear();
    for (const char* name : names_) {
        widgets_.push_back(lookup_widget(window, name));
    }
    return widgets_;
}

GdkColor allocatedColour(GtkWidget* widget, guint16 red, guint16 green, guint16 blue) {
    GdkColor colour = {0, red, green, blue};
    gdk_colormap_alloc_color(gtk_widget_get_colormap(widget), &colour, FALSE, TRUE);
    return colour;
}

void setEntryBackground(GtkWidget* widget, const GdkColor& colour) {
    gtk_widget_modify_base(widget, GTK_STATE_NORMAL, &colour);
}
