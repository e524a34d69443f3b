#include "app/window_emergency.h"

#include "app/main_menu.h"
#include "app/work_area_view.h"

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

namespace {

constexpr const char* kEmergencyAction = "on_emergency_stop_activate";

GtkAction* emergencyAction() {
    GtkActionGroup* group = g_main_window ? mainWindowActions(g_main_window) : nullptr;
    return group ? gtk_action_group_get_action(group, kEmergencyAction) : nullptr;
}

bool insideMainWindow(GtkWidget* widget) {
    return widget && gtk_widget_get_toplevel(widget) == g_main_window;
}

// The main window's own dispatch would not take the Emergency: the event is another window's, or
// another window (a modal one, an open menu) holds the input.
bool mainWindowCutOff(GtkWidget* eventWidget) {
    GtkWidget* grab = gtk_grab_get_current();
    return !insideMainWindow(eventWidget) || (grab && !insideMainWindow(grab));
}

bool isEmergencyKey(const GdkEventKey& key) {
    return key.keyval == GDK_F4 && (key.state & gtk_accelerator_get_default_mod_mask()) == 0;
}

// The toolbar's Emergency: the tool item made from the action, or a widget inside it.
bool onEmergencyButton(GtkWidget* widget, GtkAction* action) {
    for (; widget; widget = gtk_widget_get_parent(widget)) {
        if (GTK_IS_TOOL_ITEM(widget)) {
            return gtk_activatable_get_related_action(GTK_ACTIVATABLE(widget)) == action;
        }
    }
    return false;
}

// Only a key or button press may be the Emergency; the action is looked up for those alone.
bool asksEmergency(GdkEvent* event) {
    const bool key = event->type == GDK_KEY_PRESS && isEmergencyKey(event->key);
    const bool click = event->type == GDK_BUTTON_PRESS && event->button.button == 1;
    if (!key && !click) {
        return false;
    }
    GtkWidget* widget = gtk_get_event_widget(event);
    GtkAction* action = emergencyAction();
    return action && mainWindowCutOff(widget) && (key || onEmergencyButton(widget, action));
}

void dispatchEvent(GdkEvent* event, gpointer) {
    if (asksEmergency(event)) {
        gtk_action_activate(emergencyAction());
        return;
    }
    gtk_main_do_event(event);
}

}  // namespace

void installWindowEmergency() {
    static bool installed = false;
    if (!installed) {
        gdk_event_handler_set(dispatchEvent, nullptr, nullptr);
        installed = true;
    }
}
