/*
 * Builds GDK events by hand and dispatches them synchronously, so the handlers have run by the
 * time a sender returns. Key and delete events go through gtk_main_do_event, whereas a scroll goes
 * straight to its widget.
 */
#include "tests/support/dialogs/event_senders.h"

namespace testsupport {
namespace {

// A new event of that type on the widget's window, which the event holds a reference to.
GdkEvent* eventOn(GtkWidget* widget, GdkEventType type) {
    // An unrealized widget has no GDK window to put into the event.
    gtk_widget_realize(widget);
    GdkEvent* event = gdk_event_new(type);
    // gdk_event_free drops a reference to the window, so the event needs one of its own.
    event->any.window = GDK_WINDOW(g_object_ref(widget->window));
    return event;
}

}  // namespace

bool sendKeyEdge(GtkWidget* toplevel, GdkEventType edge, guint keyval, guint modifiers) {
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    if (!gdk_keymap_get_entries_for_keyval(gdk_keymap_get_default(), keyval, &keys, &count) || count == 0) {
        return false;
    }
    GdkEvent* event = eventOn(toplevel, edge);
    event->key.keyval = keyval;
    event->key.state = modifiers;
    // GTK matches key bindings by translating the hardware code and group, so keyval alone would
    // not do; the keymap's first entry is used.
    event->key.hardware_keycode = keys[0].keycode;
    event->key.group = keys[0].group;
    event->key.time = GDK_CURRENT_TIME;
    gtk_main_do_event(event);
    gdk_event_free(event);
    g_free(keys);
    return true;
}

bool sendKey(GtkWidget* toplevel, guint keyval, guint modifiers) {
    return sendKeyEdge(toplevel, GDK_KEY_PRESS, keyval, modifiers) &&
           sendKeyEdge(toplevel, GDK_KEY_RELEASE, keyval, modifiers);
}

bool sendScroll(GtkWidget* widget, GdkScrollDirection direction) {
    GdkEvent* event = eventOn(widget, GDK_SCROLL);
    event->scroll.direction = direction;
    event->scroll.time = GDK_CURRENT_TIME;
    // Parents are not tried, so the result speaks for this widget alone.
    const bool taken = gtk_widget_event(widget, event);
    gdk_event_free(event);
    return taken;
}

void sendDelete(GtkWidget* toplevel) {
    GdkEvent* event = eventOn(toplevel, GDK_DELETE);
    gtk_main_do_event(event);
    gdk_event_free(event);
}

}  // namespace testsupport
