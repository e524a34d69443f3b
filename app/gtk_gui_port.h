// The GUI's side of GuiPort (remote/gui_port.h): work the command server's thread hands over runs in
// an idle callback of the GTK main loop.
#pragma once

#include <glib.h>

// Makes the GTK port g_gui_port. Called once on the GTK thread at start, before the command server
// starts; the calling thread is taken as the GTK thread.
void installGtkGuiPort();

// g_idle_add_full for a thread other than the GTK thread. GLib orders the source's way to the GTK
// thread under locks of its own, out of ThreadSanitizer's sight: in that build the checker ignores what
// GLib does inside this call, on the calling thread alone, so data must still reach the source's
// function under a lock or an atomic the checker sees. The whole program hides a missing one: its main
// loop waits in poll() and is woken through an eventfd, which the checker takes for ordering. Only a
// source that comes while the GTK thread runs no iteration shows it, as the thread pass hands work over
// each way (post, run-and-wait, the command server's notice).
guint addIdleFromAnyThread(gint priority, GSourceFunc function, gpointer data, GDestroyNotify notify);
