/*
 * Makes a uniquely named file and deletes it again; an empty path_ means there is nothing to
 * delete.
 */
#include "jobs/job_temp_file.h"

#include "platform/paths.h"

#include <fcntl.h>
#include <unistd.h>

JobTempFile::JobTempFile(const char* template_path) : path_(platform::mapPath(template_path)) {
    platform::makeFolders("c:/temp");
    // mkostemp writes the chosen name over the X's in path_.
    const int fd = mkostemp(path_.data(), O_CLOEXEC);
    if (fd < 0) {
        path_.clear();
    } else {
        close(fd);
    }
}

JobTempFile::~JobTempFile() {
    if (!path_.empty()) {
        unlink(path_.c_str());
    }
}

bool JobTempFile::remove() {
    const std::string path = std::move(path_);
    path_.clear();
    return path.empty() || unlink(path.c_str()) == 0;
}
