// The list of the settings dialog's widgets that the administrator lock guards.
#pragma once

#include <string>
#include <vector>

// The 983 protected widget names, each once, in the order the lock walks them.
std::vector<std::string> protectedWidgetNames();
