#include "config/storable_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "persistence/storable_libxml_file.h"

bool saveObjectFile(storable* object, const char* path, mode_t mode, const char* backupPath) {
    std::string temporary = std::string(path) + ".XXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0) {
        return false;
    }
    bool saved = fchmod(fd, mode) == 0;
    close(fd);
    if (saved) {
        storable_libxml_file file(temporary.c_str());
        saved = file.write_object(object) == 1;
    }
    if (saved && backupPath) {
        rename(path, backupPath);
    }
    if (saved && rename(temporary.c_str(), path) == 0) {
        return true;
    }
    unlink(temporary.c_str());
    return false;
}

storable* loadObjectFile(const char* path, const char* className) {
    storable_libxml_file file(path);
    storable* object = file.read_single();
    if (object && strcmp(object->get_class().name, className) != 0) {
        delete object;
        object = nullptr;
    }
    if (object) {
        object->stored = 0;
    }
    return object;
}
