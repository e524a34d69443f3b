// Named widgets. Every window is built in code; its builder registers each widget it names on the
// window's toplevel, and all other code reaches widgets by these names from any widget of the same
// window. Widgets outside the toplevel's tree (a popup menu, the popup window of a combo) lead back to
// it through their menu's attach widget or their "GladeParentKey" object data.
#pragma once

#include <gtk/gtk.h>

// Stores object (a widget, or the window's tooltips) as the toplevel's object data under name. The data
// holds a reference of its own, released when the toplevel goes, so a widget taken out of its container
// is still found; a floating object (the tooltips) is sunk, so the window owns it. The toplevel itself is
// stored without one, which would keep it alive for ever.
void registerWidget(GtkWidget* toplevel, gpointer object, const char* name);

// The widget called name in the window that widget belongs to; none, with the GLib warning
// "Widget not found: %s", when that window has no such name.
GtkWidget* lookup_widget(GtkWidget* widget, const gchar* name);

// The widget toplevel holds under name, quietly: none without such a name, and none when what it
// holds there is no widget (the window's tooltips, or GTK's own records).
GtkWidget* findNamedWidget(GtkWidget* toplevel, const gchar* name);
