#include "app/main_window_keys.h"

#include <gdk/gdkkeysyms.h>

namespace {

bool isDisableDrivesKey(const GdkEventKey& key) {
    const guint modifiers = key.state & gtk_accelerator_get_default_mod_mask();
    return key.keyval == GDK_F10 && modifiers == GDK_SHIFT_MASK;
}

bool isEditableEntry(GtkWidget* widget) {
    return widget && GTK_IS_ENTRY(widget) && gtk_editable_get_editable(GTK_EDITABLE(widget));
}

// Runs before the window's key-press handlers and its accelerators.
gboolean offerKeyToFocusedEntry(GtkWidget* window, GdkEvent* event, gpointer) {
    if (event->type != GDK_KEY_PRESS || isDisableDrivesKey(event->key) ||
        !isEditableEntry(gtk_window_get_focus(GTK_WINDOW(window)))) {
        return FALSE;
    }
    return gtk_window_propagate_key_event(GTK_WINDOW(window), &event->key);
}

// Showing a window focuses its first focusable widget (here the file entry) when none has the focus.
void dropFocusGivenByShow(GtkWidget* window, gpointer) {
    gtk_window_set_focus(GTK_WINDOW(window), nullptr);
}

}  // namespace

void letFocusedEntryTakeKeysFirst(GtkWidget* window) {
    g_signal_connect(window, "event", G_CALLBACK(offerKeyToFocusedEntry), nullptr);
    g_signal_connect_after(window, "show", G_CALLBACK(dropFocusGivenByShow), nullptr);
}
