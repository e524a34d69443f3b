// Small stand-ins for the program's windows: a toplevel holding the named widgets the code under test
// looks up, and nothing else.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// A new window (not shown) with the widgets packed in a column, each registered under its name.
GtkWidget* namedWindow(const char* name, const std::vector<std::pair<const char*, GtkWidget*>>& widgets);

}  // namespace testsupport
