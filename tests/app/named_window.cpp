#include "tests/app/named_window.h"

#include "app/widget_lookup.h"

namespace testsupport {

GtkWidget* namedWindow(const char* name, const std::vector<std::pair<const char*, GtkWidget*>>& widgets) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_set_name(window, name);
    registerWidget(window, window, name);
    GtkWidget* column = gtk_vbox_new(FALSE, 0);
    gtk_container_add(GTK_CONTAINER(window), column);
    for (const auto& [widget_name, widget] : widgets) {
        gtk_box_pack_start(GTK_BOX(column), widget, FALSE, FALSE, 0);
        registerWidget(window, widget, widget_name);
    }
    return window;
}

}  // namespace testsupport
