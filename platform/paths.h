// File locations: Windows drive paths mapped into one folder, and the user's profile folder.
#pragma once

#include <string>

namespace platform {

// The folder that stands for the drives: $QORCONTROL_DRIVES, else $HOME/.qorcontrol/drives.
std::string drivesRoot();

// Turns backslashes into '/'; a path that starts with a drive letter and a colon ("c:/vantrel/logs",
// "C:\temp\x", "c:", "c:file") moves to <drivesRoot>/<letter in lower case>/...
std::string mapPath(const std::string& path);

// Where the program's own files live: $USERPROFILE, else $HOME, else ".".
std::string profileFolder();

// profileFolder() + "/" + name
std::string profilePath(const std::string& name);

// Makes the mapped path and every missing parent folder; true when the folder exists afterwards.
bool makeFolders(const std::string& path);

}  // namespace platform
