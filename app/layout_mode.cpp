/*
 * Applies the layout and toolbar style chosen for the main window to its widgets, which it finds
 * by name at each call, so a widget that does not exist is skipped.
 */
#include "app/layout_mode.h"

#include "app/toolbar_fit.h"
#include "app/widget_lookup.h"
#include "app/work_area_view.h"

#include <initializer_list>

namespace {

// What the minimal layout hides, besides the drawing area, which is not registered.
constexpr const char* kWorkAreaWidgets[] = {"file_handlebox", "main_hruler", "main_vruler"};

void showWorkArea(bool shown) {
    auto apply = shown ? gtk_widget_show : gtk_widget_hide;
    for (const char* name : kWorkAreaWidgets) {
        if (GtkWidget* widget = lookup_widget(g_main_window, name)) {
            apply(widget);
        }
    }
    if (g_drawing_area) {
        apply(g_drawing_area);
    }
}

}  // namespace

void setLayoutMode(int mode) {
    if (mode == g_layout_mode || !g_main_window) {
        return;
    }
    // The mode is stored before the widgets change, so code that runs because of the change
    // already reads the new layout.
    g_layout_mode = mode;
    GtkWindow* window = GTK_WINDOW(g_main_window);
    showWorkArea(mode >= 1);
    if (mode < 1) {
        // The maximised state is dropped before the resize, since a maximised window does not take
        // the size asked for.
        gtk_window_unmaximize(window);
        // The smallest size: GTK keeps the window as large as its remaining content asks.
        gtk_window_resize(window, 1, 1);
        return;
    }
    gint width, height;
    // The window needs a default size: GTK gives -1 for one never set, and gtk_window_resize
    // accepts only positive values.
    gtk_window_get_default_size(window, &width, &height);
    gtk_window_resize(window, width, height);
    if (mode == 2) {
        gtk_window_maximize(window);
    }
}

void setToolbarStyle(int style) {
    if (!g_main_window) {
        return;
    }
    for (const char* name : {"file_toolbar", "commands_toolbar"}) {
        if (GtkWidget* toolbar = lookup_widget(g_main_window, name)) {
            chooseToolbarStyle(toolbar, GtkToolbarStyle(style));
        }
    }
}
