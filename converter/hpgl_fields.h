// The command fields of an HPGL plot, read from the file in large blocks.
//
// A field is up to kHpglFieldLimit characters that are neither ';' nor a line end. The character after
// a field is always consumed: normally its terminator; after an overlong field the next character of
// it, so the rest of that field reads as a field of its own. Terminators in a row give no fields.
#pragma once

#include <cstddef>
#include <cstdio>
#include <vector>

constexpr size_t kHpglFieldLimit = 8000;

class HpglFieldReader {
  public:
    explicit HpglFieldReader(FILE* file);

    // The next field as a NUL-terminated text inside the reader's block, valid until the next call
    // (a NUL byte inside a field therefore ends it early); null once the file holds no further field.
    const char* next();

  private:
    // Moves the unread rest of the block to its front and reads more behind it; false at the end of
    // the file.
    bool refill();

    FILE* file_;
    std::vector<char> block_;  // the data, with room for the terminating NUL of a field at its end
    size_t begin_ = 0;         // the first unread character
    size_t end_ = 0;           // one past the last character read
    bool atEnd_ = false;
};
