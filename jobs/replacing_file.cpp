/*
 * Bytes go to a uniquely named file beside the target, and commit renames it over the target. The
 * destructor goes by two members: a non-null stream_ is still to be closed, a non-empty temporary_
 * still to be unlinked. Commit therefore nulls or clears each once that duty is done.
 */
#include "jobs/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// mkstemp makes the file private: a replaced file keeps its permissions, a new one gets the usual.
mode_t modeFor(const std::string& target) {
    struct stat status;
    return stat(target.c_str(), &status) == 0 ? status.st_mode & 07777 : 0644;
}

}  // namespace

ReplacingFile::ReplacingFile(const std::string& target) : target_(target), temporary_(target + ".XXXXXX") {
    const int fd = mkostemp(temporary_.data(), O_CLOEXEC);
    if (fd < 0) {
        temporary_.clear();
        return;
    }
    fchmod(fd, modeFor(target));
    stream_ = fdopen(fd, "wb");
    if (!stream_) {
        // close may overwrite the errno that fdopen set.
        const int error = errno;
        close(fd);
        errno = error;
    }
}

ReplacingFile::~ReplacingFile() {
    if (stream_) {
        fclose(stream_);
    }
    if (!temporary_.empty()) {
        unlink(temporary_.c_str());
    }
}

bool ReplacingFile::commit() {
    if (!stream_) {
        return false;
    }
    // Read before fclose, which ends the stream's life and can fail itself on flushing.
    const bool written = !ferror(stream_);
    const bool closed = fclose(stream_) == 0;
    stream_ = nullptr;
    if (!written || !closed) {
        if (!errno) {
            errno = EIO;
        }
        return false;
    }
    if (rename(temporary_.c_str(), target_.c_str()) != 0) {
        return false;
    }
    temporary_.clear();
    return true;
}
