// The text the program's message window shows now.
#pragma once

#include "app/widget_lookup.h"
#include "dialogs/dialog_registry.h"

#include <gtk/gtk.h>

#include <string>

inline std::string messageText() {
    return gtk_label_get_text(GTK_LABEL(lookup_widget(g_message_dialog, "info_label")));
}
