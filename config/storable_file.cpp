#include "config/storable_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "persistence/storable_libxml_file.h"

namespace {

// The document goes through the descriptor mkstemp opened, never through the temporary name: a name
// is what a library may take for something else. It is on the disk before any rename makes it the file.
bool writeToDescriptor(storable* object, int fd, mode_t mode) {
    if (fchmod(fd, mode) != 0) {
        return false;
    }
    storable_libxml_file file(fd);
    struct stat written {};
    return file.write_object(object) == 1 && fsync(fd) == 0 && fstat(fd, &written) == 0 &&
           written.st_size > 0;
}

}  // namespace

bool saveObjectFile(storable* object, const char* path, mode_t mode, const char* backupPath) {
    std::string temporary = std::string(path) + ".XXXXXX";
    errno = 0;
    int fd = mkstemp(temporary.data());
    if (fd < 0) {
        return false;
    }
    bool saved = writeToDescriptor(object, fd, mode);
    saved = close(fd) == 0 && saved;
    if (saved && backupPath) {
        rename(path, backupPath);
    }
    if (saved && rename(temporary.c_str(), path) == 0) {
        return true;
    }
    // The caller tells the operator why: the failure's cause, not the clean-up's.
    const int cause = errno != 0 ? errno : EIO;
    unlink(temporary.c_str());
    errno = cause;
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
