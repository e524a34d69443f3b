// Reading what a status bar shows, as the operator sees it.
#pragma once

#include <gtk/gtk.h>

#include <string>

namespace testsupport {

// The text a status bar shows now.
std::string statusbarText(GtkWidget* statusbar);

}  // namespace testsupport
