// Scratch folders and environment overrides that tests undo on the way out.
#pragma once

#include <optional>
#include <string>

namespace testsupport {

// A fresh folder under $TMPDIR (or /tmp), removed with everything in it when destroyed.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // path() + "/" + name
    std::string file(const std::string& name) const;

  private:
    std::string path_;
};

// Sets (or, with nullopt, unsets) one environment variable and restores the old value when destroyed.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, std::optional<std::string> value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    std::string name_;
    std::optional<std::string> old_;
};

// Whole contents of a file; empty when it cannot be read.
std::string readFile(const std::string& path);
// Writes text to a file, replacing it; false on failure.
bool writeFile(const std::string& path, const std::string& text);

}  // namespace testsupport
