// Real events for built windows, put through GTK's own event dispatch as the X server's would be.
#pragma once

#include <gtk/gtk.h>

namespace testsupport {

// Presses and releases a key (with modifiers held) in the toplevel, realizing it first; false when the
// keyboard has no key for keyval.
bool sendKey(GtkWidget* toplevel, guint keyval, guint modifiers = 0);
// One edge of a key (GDK_KEY_PRESS or GDK_KEY_RELEASE), as sendKey sends them: a key held with
// auto-repeat gives presses without releases.
bool sendKeyEdge(GtkWidget* toplevel, GdkEventType edge, guint keyval, guint modifiers = 0);

// Turns the mouse wheel once over the widget; whether a handler took the event.
bool sendScroll(GtkWidget* widget, GdkScrollDirection direction);

// The window manager's close request (GDK_DELETE) to the toplevel, realizing it first. Unless a
// handler takes it, GTK destroys the window, as it would for the real request.
void sendDelete(GtkWidget* toplevel);

}  // namespace testsupport
