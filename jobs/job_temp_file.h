// A fresh empty file in the mapped c:/temp for an outside command to write, gone again when the
// loader is done with it.
#pragma once

#include <string>

class JobTempFile {
  public:
    // template_path ends in "XXXXXX" and lies in c:/temp, which is made when missing; path() is empty
    // when no file could be made.
    explicit JobTempFile(const char* template_path);
    ~JobTempFile();
    JobTempFile(const JobTempFile&) = delete;
    JobTempFile& operator=(const JobTempFile&) = delete;

    const std::string& path() const { return path_; }
    // Deletes the file now; false, with errno set, when that fails. Nothing is deleted afterwards.
    bool remove();

  private:
    std::string path_;
};
