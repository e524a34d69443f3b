// An output file that replaces its target only once written whole: the bytes go to a fresh name in
// the target's folder, renamed over the target by commit. Until then the old file stays as it was,
// so a failed write loses nothing and a file may be rewritten from its own contents.
#pragma once

#include <cstdio>
#include <string>

class ReplacingFile {
  public:
    explicit ReplacingFile(const std::string& target);
    // Without a successful commit the fresh file is removed.
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Null when the fresh file could not be made (errno tells why).
    FILE* stream() const { return stream_; }
    // Closes and renames; false, with errno set, when anything written or the rename failed.
    bool commit();

  private:
    std::string target_;
    std::string temporary_;
    FILE* stream_ = nullptr;
};
