// A GTK module that a test loads into the real program (GTK_MODULES=<this library>): once the program's
// main loop turns, it asks where the pointer is in a window that is gone, so the program meets the X
// error another program's window leaves when it goes in the middle of GTK's walk down the window tree.
#include "tests/app/gone_window/gone_window.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

namespace {

gboolean askAboutGoneWindow(gpointer) {
    Display* display = gdk_x11_get_default_xdisplay();
    qortest::queryPointer(display, qortest::goneWindow(display));
    return FALSE;
}

}  // namespace

extern "C" G_MODULE_EXPORT void gtk_module_init(gint*, gchar***) {
    g_idle_add(askAboutGoneWindow, nullptr);
}
