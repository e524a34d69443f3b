// ScopedLog: the program log in a file of its own for one test; its text can be read back at any
// time, and the log goes back where it was when the test ends.
#pragma once

#include <cstdio>
#include <string>

namespace testsupport {

class ScopedLog {
  public:
    ScopedLog();
    ~ScopedLog();
    ScopedLog(const ScopedLog&) = delete;
    ScopedLog& operator=(const ScopedLog&) = delete;

    // Everything written to the log since the test began.
    std::string text() const;

  private:
    FILE* file_;
    FILE* previous_;
};

}  // namespace testsupport
