/*
 * A repeating timeout looks through the toplevels for a registered OK button that is visible and
 * sensitive, and clicks the first it finds.
 */
#include "tests/support/gui/message_clicker.h"

namespace testsupport {
namespace {

constexpr guint kRoundMs = 20;

bool isShown(GtkWidget* widget) {
    return GTK_WIDGET_VISIBLE(widget) && GTK_WIDGET_IS_SENSITIVE(widget);
}

// The OK button of a shown message window, with a reference the caller drops; none when none is shown.
GtkWidget* shownOkButton() {
    GList* toplevels = gtk_window_list_toplevels();
    GtkWidget* found = nullptr;
    for (GList* item = toplevels; item && !found; item = item->next) {
        auto* toplevel = static_cast<GtkWidget*>(item->data);
        auto* button = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(toplevel), "message_ok_button"));
        if (button && GTK_IS_BUTTON(button) && isShown(toplevel) && isShown(button)) {
            // The click may destroy the window and its button, so this reference keeps the button
            // valid until the caller is done with it.
            found = GTK_WIDGET(g_object_ref(button));
        }
    }
    g_list_free(toplevels);
    return found;
}

}  // namespace

MessageClicker::MessageClicker() : source_(g_timeout_add(kRoundMs, pressShownButton, this)) {}

MessageClicker::~MessageClicker() {
    // The timeout holds a bare pointer to this object, so it must not outlive it.
    g_source_remove(source_);
}

gboolean MessageClicker::pressShownButton(gpointer clicker) {
    if (GtkWidget* button = shownOkButton()) {
        gtk_button_clicked(GTK_BUTTON(button));
        g_object_unref(button);
        ++static_cast<MessageClicker*>(clicker)->presses_;
    }
    // TRUE keeps the timeout running for later messages.
    return TRUE;
}

}  // namespace testsupport
