#include "platform/program_version.h"

// QOR_PROGRAM_VERSION is defined for this file alone (platform/CMakeLists.txt), so a new version
// rebuilds one file.
const char kProgramVersion[] = QOR_PROGRAM_VERSION;
