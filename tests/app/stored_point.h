// Reading back a point the program stored in its preferences file, as a separate process sees it.
#pragma once

#include <string>

namespace qortest {

// The x and y of the point3d attribute of that name in the preferences file (plain or compressed);
// false when it is not there.
bool storedPoint(const std::string& path, const char* name, double& x, double& y);

}  // namespace qortest
