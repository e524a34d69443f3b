#include "app/widget_lookup.h"

namespace {

// One step towards the toplevel: a menu continues at the widget it is attached to, any other widget at
// its parent, and a widget that hangs in no tree at the widget its "GladeParentKey" names.
GtkWidget* nextTowardsToplevel(GtkWidget* widget) {
    GtkWidget* next = GTK_IS_MENU(widget) ? gtk_menu_get_attach_widget(GTK_MENU(widget)) : widget->parent;
    if (!next) {
        next = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(widget), "GladeParentKey"));
    }
    return next;
}

GtkWidget* toplevelOf(GtkWidget* widget) {
    while (GtkWidget* next = nextTowardsToplevel(widget)) {
        widget = next;
    }
    return widget;
}

// What the toplevel holds under name, a widget or not.
gpointer namedObject(GtkWidget* toplevel, const gchar* name) {
    return toplevel && name ? g_object_get_data(G_OBJECT(toplevel), name) : nullptr;
}

}  // namespace

void registerWidget(GtkWidget* toplevel, gpointer object, const char* name) {
    if (object == toplevel) {
        g_object_set_data(G_OBJECT(toplevel), name, toplevel);
        return;
    }
    g_object_set_data_full(G_OBJECT(toplevel), name, g_object_ref_sink(object), g_object_unref);
}

GtkWidget* lookup_widget(GtkWidget* widget, const gchar* name) {
    GtkWidget* const found =
        static_cast<GtkWidget*>(namedObject(widget ? toplevelOf(widget) : nullptr, name));
    if (!found) {
        g_warning("Widget not found: %s", name);
    }
    return found;
}

GtkWidget* findNamedWidget(GtkWidget* toplevel, const gchar* name) {
    const gpointer data = namedObject(toplevel, name);
    return data && GTK_IS_WIDGET(data) ? GTK_WIDGET(data) : nullptr;
}
