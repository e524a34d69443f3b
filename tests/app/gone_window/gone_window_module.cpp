// A GTK module that a test loads into the real program (GTK_MODULES=<this library>): the program asks
// where the pointer is in a window that is gone, as GTK's walk down the window tree does when another
// program's window goes in its middle. QOR_GONE_WINDOW_WHEN=start asks at the first show of a window,
// during the start-up and before the main loop (outside its error trap); otherwise the main loop asks as
// it starts. QOR_GONE_WINDOW_WHOSE=own asks about a window the program made and destroyed itself;
// otherwise about another program's.
#include "tests/app/gone_window/gone_window.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

namespace {

bool given(const char* name, const char* value) {
    const char* text = g_getenv(name);
    return text && g_str_equal(text, value);
}

gboolean askAboutGoneWindow(gpointer) {
    Display* display = gdk_x11_get_default_xdisplay();
    if (given("QOR_GONE_WINDOW_WHOSE", "own")) {
        qortest::queryPointer(display, qortest::ownGoneWindow(display));
    } else if (const qortest::AnotherProgramsGoneWindow gone(display); gone.id() != None) {
        qortest::queryPointer(display, gone.id());
    }
    return FALSE;
}

// Asks once, at the first window's show.
gboolean askAtFirstWindowShow(GSignalInvocationHint*, guint, const GValue* values, gpointer) {
    if (!GTK_IS_WINDOW(g_value_get_object(&values[0]))) {
        return TRUE;
    }
    return askAboutGoneWindow(nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void gtk_module_init(gint*, gchar***) {
    if (given("QOR_GONE_WINDOW_WHEN", "start")) {
        g_type_class_ref(GTK_TYPE_WINDOW);  // a signal is looked up on a class that exists
        const guint map = g_signal_lookup("map", GTK_TYPE_WINDOW);
        g_signal_add_emission_hook(map, 0, askAtFirstWindowShow, nullptr, nullptr);
    } else {
        // The start-up turns the loop before it too; the main loop runs these as it starts.
        gtk_init_add(askAboutGoneWindow, nullptr);
    }
}
