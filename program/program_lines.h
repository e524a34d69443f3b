// The lines of a program file as the reader takes them: like fgets, at most size - 1 bytes a line, up
// to and including its line feed, so a longer line comes as several; but the file is read in large
// blocks and every byte is counted, NUL bytes too.
#pragma once

#include <cstddef>
#include <cstdio>
#include <vector>

class ProgramLines {
  public:
    explicit ProgramLines(FILE* file) : file_(file), block_(kBlockSize) {}

    // The next line into buffer, terminated; its length in bytes, 0 at the end of the file.
    size_t next(char* buffer, size_t size);
    // Back to the first line.
    void rewind();

  private:
    static constexpr size_t kBlockSize = 1 << 16;

    bool refill();

    FILE* file_;
    std::vector<char> block_;
    size_t at_ = 0;
    size_t end_ = 0;
};
