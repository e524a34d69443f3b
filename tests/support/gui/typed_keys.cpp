/*
 * Types keys by running xdotool through the shell: typingCommand builds the line around the
 * window's X id, runTyping runs it and takes exit status 0 as success, and typeInto does both.
 */
#include "tests/support/gui/typed_keys.h"

#include <gdk/gdkx.h>

#include <cstdlib>

namespace testsupport {

bool windowManaged(GtkWidget* window) {
    return gdk_x11_screen_supports_net_wm_hint(gtk_widget_get_screen(window),
                                               gdk_atom_intern_static_string("_NET_ACTIVE_WINDOW"));
}

std::string typingCommand(GtkWidget* window, const std::string& keys) {
    if (!window || !window->window) {
        return "";
    }
    // Activation goes through the window manager's _NET_ACTIVE_WINDOW, so where no manager
    // supports that, the X focus is set directly.
    const std::string focus = windowManaged(window) ? "windowactivate" : "windowfocus";
    const std::string xid = std::to_string(GDK_WINDOW_XID(window->window));
    return "xdotool " + focus + " --sync " + xid + " " + keys + " >/dev/null 2>&1";
}

bool runTyping(const std::string& command) {
    // An empty command counts as a failure, and no shell is started for it.
    return !command.empty() && std::system(command.c_str()) == 0;
}

bool typeInto(GtkWidget* window, const std::string& keys) {
    return runTyping(typingCommand(window, keys));
}

}  // namespace testsupport
