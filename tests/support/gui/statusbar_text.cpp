/*
 * Finds the first label in a status bar's message area and returns a copy of its text, or an empty
 * string when no label is there.
 */
#include "tests/support/gui/statusbar_text.h"

namespace testsupport {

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
    // The list itself is the caller's to free; the widgets in it still belong to the container.
    g_list_free(children);
    return text;
}

}  // namespace testsupport
