// Reading back values the program stored in its preferences file, as a separate process sees it.
#pragma once

#include <string>

namespace qortest {

// The x and y of the point3d attribute of that name in the preferences file (plain or compressed);
// false when it is not there.
bool storedPoint(const std::string& path, const char* name, double& x, double& y);
// The value of element index of the numeric attribute of that name; false when it is not there.
bool storedNumber(const std::string& path, const char* name, int index, double& value);

}  // namespace qortest
