// Folders in the tests that run outside programs: where a program lives, and what a folder holds.
#pragma once

#include <dirent.h>

#include <string>

inline std::string folderOf(const std::string& path) {
    return path.substr(0, path.rfind('/'));
}

// The entries of a folder, hidden ones and "." and ".." left out.
inline int entriesIn(const std::string& folder) {
    int count = 0;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            count += entry->d_name[0] != '.';
        }
        closedir(dir);
    }
    return count;
}
