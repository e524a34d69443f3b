// The program's own files in the profile folder ($USERPROFILE, else $HOME, else ".").
#pragma once

#include <string>

// qorcontrol.rc; its backup is this path followed by "_back".
std::string prefsFilePath();
std::string prefsBackupPath(const std::string& path);
// qorcontrol.tools, the tool warehouse.
std::string toolboxFilePath();
// qorcontroltop/Program_NN.cnc for a top-program slot; the first call makes the folder.
std::string topProgramPath(int slot);
