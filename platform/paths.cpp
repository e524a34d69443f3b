#include "platform/paths.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace platform {

namespace {

// The variable's value, or "" when it is unset; an empty value counts as unset everywhere here.
std::string environment(const char* name) {
    const char* value = getenv(name);
    return value ? value : "";
}

bool startsWithDrive(const std::string& path) {
    return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

}  // namespace

std::string drivesRoot() {
    std::string root = environment("QORCONTROL_DRIVES");
    if (!root.empty()) {
        return root;
    }
    std::string home = environment("HOME");
    return (home.empty() ? std::string(".") : home) + "/.qorcontrol/drives";
}

std::string mapPath(const std::string& path) {
    std::string mapped = path;
    std::replace(mapped.begin(), mapped.end(), '\\', '/');
    if (!startsWithDrive(mapped)) {
        return mapped;
    }
    char letter = char(std::tolower(static_cast<unsigned char>(mapped[0])));
    std::string rest = mapped.substr(2);
    // "c:file" is relative to the drive's root here: there is no current folder per drive.
    if (!rest.empty() && rest[0] != '/') {
        rest.insert(0, "/");
    }
    return drivesRoot() + "/" + letter + rest;
}

std::string profileFolder() {
    for (const char* name : {"USERPROFILE", "HOME"}) {
        std::string folder = environment(name);
        if (!folder.empty()) {
            return folder;
        }
    }
    return ".";
}

std::string profilePath(const std::string& name) {
    return profileFolder() + "/" + name;
}

bool makeFolders(const std::string& path) {
    std::string mapped = mapPath(path);
    std::error_code error;
    std::filesystem::create_directories(mapped, error);
    return std::filesystem::is_directory(mapped, error);
}

}  // namespace platform
