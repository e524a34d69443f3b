/*
 * Points g_log_file at an unnamed temporary file while the object lives; when none can be opened,
 * the log stays where it was and text() gives an empty string.
 */
#include "tests/support/control/scoped_log.h"

#include "platform/program_log.h"

namespace testsupport {

ScopedLog::ScopedLog() : file_(std::tmpfile()), previous_(g_log_file) {
    if (file_) {
        g_log_file = file_;
    }
}

ScopedLog::~ScopedLog() {
    g_log_file = previous_;
    if (file_) {
        std::fclose(file_);
    }
}

std::string ScopedLog::text() const {
    if (!file_) {
        return {};
    }
    std::fflush(file_);
    std::string text;
    std::rewind(file_);
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0) {
        text.append(buffer, n);
    }
    // Reading moved the position that log writes share, so it goes back to the end.
    std::fseek(file_, 0, SEEK_END);
    return text;
}

}  // namespace testsupport
