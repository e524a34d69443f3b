// The text of an action dump, gathered in one buffer and written out in large pieces. Numbers are
// formatted with std::to_chars, which gives the bytes of printf's "%g", "%f" and "%d" in the "C"
// locale without parsing a format for every number: a dump of a large program prints millions.
#pragma once

#include <cstddef>
#include <cstdio>

class DumpText {
  public:
    // Writes to out, after what out holds already.
    explicit DumpText(FILE* out);
    // Writes what is left.
    ~DumpText();
    DumpText(const DumpText&) = delete;
    DumpText& operator=(const DumpText&) = delete;

    DumpText& operator<<(const char* text);
    DumpText& operator<<(char c);
    DumpText& operator<<(int value);  // as "%d"
    DumpText& g(double value);        // as "%g": six significant digits
    DumpText& f(double value);        // as "%f": six decimals
    void flush();

  private:
    static constexpr size_t kSize = 1 << 16;
    static constexpr size_t kLongestNumber = 400;  // "%f" of the largest double, with room

    void makeRoom(size_t bytes);

    FILE* out_;
    size_t used_ = 0;
    char buffer_[kSize];
};
