/*
 * Builds a window around a 2 by 2 table whose top left cell stays empty, hands the viewport back
 * through the out parameter, and registers both rulers and the viewport with the window so that
 * they can be found by name.
 */
#include "tests/app/work_area_window.h"

#include "app/widget_lookup.h"
#include "app/work_area_view.h"

#include <utility>

namespace testsupport {

GtkWidget* workAreaWindow(int width, int height, GtkWidget** viewport) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* table = gtk_table_new(2, 2, FALSE);
    GtkWidget* hruler = gtk_hruler_new();
    GtkWidget* vruler = gtk_vruler_new();
    *viewport = gtk_viewport_new(nullptr, nullptr);
    gtk_viewport_set_shadow_type(GTK_VIEWPORT(*viewport), GTK_SHADOW_NONE);
    gtk_widget_set_size_request(*viewport, width, height);
    gtk_table_attach_defaults(GTK_TABLE(table), hruler, 1, 2, 0, 1);
    gtk_table_attach_defaults(GTK_TABLE(table), vruler, 0, 1, 1, 2);
    gtk_table_attach_defaults(GTK_TABLE(table), *viewport, 1, 2, 1, 2);
    gtk_container_add(GTK_CONTAINER(window), table);
    const std::pair<GtkWidget*, const char*> named[] = {
        {hruler, "main_hruler"}, {vruler, "main_vruler"}, {*viewport, "viewport"}};
    for (const auto& [widget, name] : named) {
        registerWidget(window, widget, name);
    }
    // Connected before the window is returned, so the handler is in place when the caller shows
    // it.
    g_signal_connect(*viewport, "map", G_CALLBACK(on_viewport_map), nullptr);
    return window;
}

}  // namespace testsupport
