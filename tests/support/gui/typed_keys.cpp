#include "tests/support/gui/typed_keys.h"

#include <gdk/gdkx.h>

#include <cstdlib>

namespace testsupport {

bool windowManaged(GtkWidget* window) {
    return gdk_x11_screen_supports_net_wm_hint(gtk_widget_get_screen(window),
                                               gdk_atom_intern_static_string("_NET_ACTIVE_WINDOW"));
}

bool typeInto(GtkWidget* window, const std::string& keys) {
    if (!window || !window->window) {
        return false;
    }
    const std::string focus = windowManaged(window) ? "windowactivate" : "windowfocus";
    const std::string xid = std::to_string(GDK_WINDOW_XID(window->window));
    return std::system(("xdotool " + focus + " --sync " + xid + " " + keys + " >/dev/null 2>&1").c_str()) ==
           0;
}

}  // namespace testsupport
