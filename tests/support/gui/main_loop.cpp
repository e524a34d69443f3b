#include "tests/support/gui/main_loop.h"

#include "tests/support/gui/window_manager_answer.h"

#include <X11/extensions/Xcomposite.h>
#include <gdk/gdkx.h>

namespace testsupport {
namespace {

constexpr guint kWakeMs = 10;
// A window's first map and paint (software GL in the main window) can take many seconds when every
// core runs a test; only a failing show waits this long.
constexpr int kShowBoundMs = 30000;

gboolean keepWaking(gpointer) {
    return TRUE;
}

gboolean noteMapped(GtkWidget*, GdkEvent*, gpointer mapped) {
    *static_cast<bool*>(mapped) = true;
    return FALSE;
}

// GUI tests run in parallel on one X server, where toplevels without a window manager all open at the
// same place. A window drawn into storage of its own keeps its pixels when another test's window covers
// it on the screen.
void keepPixelsOwn(GtkWidget* toplevel) {
    gtk_widget_realize(toplevel);
    Display* display = GDK_WINDOW_XDISPLAY(toplevel->window);
    int event_base, error_base;
    if (XCompositeQueryExtension(display, &event_base, &error_base)) {
        XCompositeRedirectWindow(display, GDK_WINDOW_XID(toplevel->window), CompositeRedirectAutomatic);
    }
}

// Expose events may still be on their way; paint the whole window now instead.
void paintNow(GtkWidget* toplevel) {
    gdk_window_invalidate_rect(toplevel->window, nullptr, TRUE);
    gdk_window_process_updates(toplevel->window, TRUE);
    gdk_display_sync(gtk_widget_get_display(toplevel));
}

}  // namespace

bool pumpUntil(const std::function<bool()>& condition, int bound_ms) {
    // The wake-up source lets the loop look at conditions that no event announces.
    const guint wake = g_timeout_add(kWakeMs, keepWaking, nullptr);
    const gint64 deadline = g_get_monotonic_time() + gint64(bound_ms) * 1000;
    bool holds = condition();
    while (!holds && g_get_monotonic_time() < deadline) {
        gtk_main_iteration_do(TRUE);
        holds = condition();
    }
    g_source_remove(wake);
    return holds;
}

bool showAndPaint(GtkWidget* toplevel) {
    bool mapped = false;
    const gulong handler = g_signal_connect(toplevel, "map-event", G_CALLBACK(noteMapped), &mapped);
    keepPixelsOwn(toplevel);
    gtk_widget_show_all(toplevel);
    // Settled: the server has answered every request (a resize, say) and nothing waits to be handled.
    GdkDisplay* display = gtk_widget_get_display(toplevel);
    const bool shown = pumpUntil(
        [&mapped, display] {
            gdk_display_sync(display);
            return mapped && !gtk_events_pending();
        },
        kShowBoundMs);
    g_signal_handler_disconnect(toplevel, handler);
    if (!shown) {
        return false;
    }
    paintNow(toplevel);
    return true;
}

bool windowManagerAnswered(GtkWidget* toplevel, int bound_ms) {
    WindowManagerAnswer answer(toplevel);
    return pumpUntil([&answer] { return answer.done(); }, bound_ms);
}

void paintShown(GtkWidget* toplevel) {
    keepPixelsOwn(toplevel);
    // Widgets the code showed since the loop last ran have no place yet: lay the window out now.
    gtk_container_check_resize(GTK_CONTAINER(toplevel));
    paintNow(toplevel);
}

}  // namespace testsupport
