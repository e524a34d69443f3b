// The jog dialog's keyboard: axis keys move the machine like the direction buttons, teach keys record
// and use points (commands/teach_in.h). GTK thread only, inside jog mode.
#pragma once

#include <gtk/gtk.h>

// key_press_event and key_release_event of jog_dialog: true when the key was the dialog's, false for
// any other (which then keeps its ordinary meaning).
gboolean on_jog_dialog_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer data);
