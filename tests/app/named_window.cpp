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

std::string statusbarText(GtkWidget* statusbar) {
    GList* children =
        gtk_container_get_children(GTK_CONTAINER(gtk_statusbar_get_message_area(GTK_STATUSBAR(statusbar))));
    std::string text;
    for (GList* child = children; child; child = child->next) {
        if (GTK_IS_LABEL(child->data)) {
            text = gtk_label_get_text(GTK_LABEL(child->data));
            break;
        }
    }
    g_list_free(children);
    return text;
}

}  // namespace testsupport
