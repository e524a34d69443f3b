// Files holding one persistent object: the preferences, profiles and tables the program keeps.
#pragma once

#include <sys/types.h>

#include "persistence/storable.h"

// Saves object as the only object of a storable file at path. The document goes to a temporary file
// in the same folder, made with the permission bits mode, which is then renamed over path: a save
// that fails (a full disk, a crash) leaves the previous file whole. False when it failed, with errno
// naming the cause (EIO when the writer gave none).
// With backupPath, the previous file moves there (replacing an older backup) only once the new
// document is written, so a failed save never pushes a good backup out; a missing previous file is
// no failure.
bool saveObjectFile(storable* object, const char* path, mode_t mode, const char* backupPath = nullptr);

// The one object of the file at path when it is of the class named className. Null when the file
// cannot be read or holds anything else (what was read is deleted). The object's stored flag is
// cleared, so it is written only by its own save.
storable* loadObjectFile(const char* path, const char* className);
