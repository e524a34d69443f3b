// Keys typed into a window as the operator types them: through the X server's own key path (xdotool's
// XTest), to the window that has the focus, not events made up and sent to one window.
#pragma once

#include <gtk/gtk.h>

#include <string>

namespace testsupport {

// Whether a window manager runs on the window's screen (one that activates windows when asked).
bool windowManaged(GtkWidget* window);

// xdotool's keys ("key F4", "key alt+F4") into the shown window; the focus it is given comes first, as X
// orders them. A window manager gives the focus itself, when asked to activate the window. Whether
// xdotool succeeded; the keys are on their way to the program on return.
bool typeInto(GtkWidget* window, const std::string& keys);

// typeInto in two steps, for keys typed at an instant of another thread's work: the command is made on
// the GTK thread (empty when the window is not shown), and any thread runs it.
std::string typingCommand(GtkWidget* window, const std::string& keys);
bool runTyping(const std::string& command);

}  // namespace testsupport
