#include "config/prefs_paths.h"

#include <sys/stat.h>

#include <cstdio>
#include <mutex>

#include "platform/paths.h"

std::string prefsFilePath() {
    return platform::profilePath("qorcontrol.rc");
}

std::string prefsBackupPath(const std::string& path) {
    return path + "_back";
}

std::string toolboxFilePath() {
    return platform::profilePath("qorcontrol.tools");
}

std::string topProgramPath(int slot) {
    const std::string folder = platform::profilePath("qorcontroltop");
    static std::once_flag made;
    // An existing folder or a failure is ignored: the program is then simply not found.
    std::call_once(made, [&] { mkdir(folder.c_str(), 0777); });
    char name[32];
    snprintf(name, sizeof name, "/Program_%02d.cnc", slot);
    return folder + name;
}
