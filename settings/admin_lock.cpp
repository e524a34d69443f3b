#include "settings/admin_lock.h"

#include "app/message_window.h"
#include "app/widget_lookup.h"
#include "app/work_area_view.h"
#include "commands/operator_prompts.h"
#include "config/qorcontrol_prefs.h"
#include "dialogs/dialog_layout.h"
#include "dialogs/dialog_registry.h"
#include "settings/protected_widgets.h"

#include <cstring>
#include <string>
#include <vector>

bool g_admin_unlocked = false;

namespace {

// The main window's menu items of the commands that only the administrator may choose.
const char* const kAdminMenuItems[] = {"console_setup", "server_setup", "vision_settings",
                                       "multihead_shared_work_area_settings"};

// The longest password the change takes; a longer one is refused rather than cut, since a cut copy
// would store a password other than the one typed.
constexpr std::size_t kAdminPasswordMax = 1023;

// The wheel would turn a spin button's or combo's value under a pointer merely passing over it. One
// handler per widget: the engine may already have put one there, and the lock is set again and again.
void blockAdminWheel(GtkWidget* widget) {
    const guint scroll = g_signal_lookup("scroll_event", G_OBJECT_TYPE(widget));
    const auto match = GSignalMatchType(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_FUNC);
    if (g_signal_handler_find(widget, match, scroll, 0, nullptr, reinterpret_cast<gpointer>(gtk_true),
                              nullptr) == 0) {
        g_signal_connect(widget, "scroll_event", G_CALLBACK(gtk_true), nullptr);
    }
}

// An item made from an action follows the action, and its key with it; an action nobody handles yet
// stays insensitive, since unlocking must not offer a command that does nothing.
void setAdminItemSensitive(GtkWidget* item, bool sensitive) {
    GtkAction* action =
        GTK_IS_ACTIVATABLE(item) ? gtk_activatable_get_related_action(GTK_ACTIVATABLE(item)) : nullptr;
    if (!action) {
        gtk_widget_set_sensitive(item, sensitive);
        return;
    }
    const guint activate = g_signal_lookup("activate", GTK_TYPE_ACTION);
    gtk_action_set_sensitive(action, sensitive && g_signal_has_handler_pending(action, activate, 0, FALSE));
}

const std::vector<std::string>& adminProtectedNames() {
    static const std::vector<std::string> names = protectedWidgetNames();
    return names;
}

const char* adminText(const char* text) {
    return catalogueText(kTextDomain, text);
}

// The hidden entry keeps the last text typed until the next prompt; a password should not wait there.
void forgetTypedAdminPassword() {
    if (GtkWidget* entry =
            g_admin_password_dialog ? lookup_widget(g_admin_password_dialog, "password_entry") : nullptr) {
        gtk_entry_set_text(GTK_ENTRY(entry), "");
    }
}

// Zeroes the copy in a way the optimiser cannot drop as a dead store.
void wipeAdminCopy(char* text, std::size_t size) {
    volatile char* bytes = text;
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = 0;
    }
}

// The change once the first text is copied: the confirmation, then the verdict.
void confirmAdminPassword(const char* first) {
    const char* second = askPassword(true, true);
    if (!second) {
        return;
    }
    const bool same = std::strcmp(first, second) == 0;
    forgetTypedAdminPassword();
    if (same) {
        editCurrentPrefs([first](QorControlPrefs& edited) { edited.setAdminPassword(first); });
        showMessage(adminText("Password changed."), true, true, false);
    } else {
        showMessage(adminText("Error changing password."), false, true, false);
    }
}

void answerPasswordPrompt(GtkWidget* widget) {
    GtkWidget* window = gtk_widget_get_toplevel(widget);
    g_object_set_data(G_OBJECT(window), "status", GINT_TO_POINTER(1));
    gtk_widget_hide(window);
}

}  // namespace

void setAdminCommandsSensitive(bool sensitive) {
    if (!g_main_window) {
        return;
    }
    for (const char* name : kAdminMenuItems) {
        if (GtkWidget* item = lookup_widget(g_main_window, name)) {
            setAdminItemSensitive(item, sensitive);
        }
    }
}

void setAdminAccess(bool unlocked) {
    g_admin_unlocked = unlocked;
    if (g_settings_dialog) {
        for (const std::string& name : adminProtectedNames()) {
            if (GtkWidget* widget = lookup_widget(g_settings_dialog, name.c_str())) {
                gtk_widget_set_sensitive(widget, unlocked);
                blockAdminWheel(widget);
            }
        }
    }
    setAdminCommandsSensitive(unlocked);
}

void on_admin_pass_button_clicked(GtkButton*, gpointer) {
    const char* password = askPassword(false, false);
    if (!password) {
        return;
    }
    const bool right = currentPrefs()->checkAdminPassword(password);
    forgetTypedAdminPassword();
    setAdminAccess(right);
    if (!right) {
        showMessage(adminText("Invalid password !"), false, true, false);
    }
}

void on_change_admin_pass_button_clicked(GtkButton*, gpointer) {
    const char* typed = askPassword(true, false);
    if (!typed) {
        return;
    }
    const std::size_t length = std::strlen(typed);
    if (length > kAdminPasswordMax) {
        forgetTypedAdminPassword();
        showMessage(adminText("Error changing password."), false, true, false);
        return;
    }
    // The confirmation reuses the entry that holds the first text.
    char first[kAdminPasswordMax + 1];
    std::memcpy(first, typed, length + 1);
    confirmAdminPassword(first);
    wipeAdminCopy(first, sizeof first);
}

void on_admin_password_ok_button_clicked(GtkButton* button, gpointer) {
    answerPasswordPrompt(GTK_WIDGET(button));
}

void on_password_entry_activate(GtkEntry* entry, gpointer) {
    answerPasswordPrompt(GTK_WIDGET(entry));
}
