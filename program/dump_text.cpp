/*
 * Collects text and numbers in a fixed buffer and passes it to a FILE when the next piece may not
 * fit, on flush() and on destruction. Each append calls makeRoom() before it writes, so used_
 * never passes kSize.
 */
#include "program/dump_text.h"

#include <charconv>
#include <cstring>

DumpText::DumpText(FILE* out) : out_(out) {
    fflush(out_);
}

DumpText::~DumpText() {
    flush();
}

void DumpText::flush() {
    fwrite(buffer_, 1, used_, out_);
    fflush(out_);
    used_ = 0;
}

void DumpText::makeRoom(size_t bytes) {
    if (used_ + bytes > kSize) {
        flush();
    }
}

DumpText& DumpText::operator<<(const char* text) {
    // A long text is split: with 10 bytes free and 25 to write, 10 go in, makeRoom(1) flushes and
    // 15 follow.
    for (size_t left = strlen(text); left > 0;) {
        makeRoom(1);
        const size_t n = left < kSize - used_ ? left : kSize - used_;
        memcpy(buffer_ + used_, text, n);
        used_ += n;
        text += n;
        left -= n;
    }
    return *this;
}

DumpText& DumpText::operator<<(char c) {
    makeRoom(1);
    buffer_[used_++] = c;
    return *this;
}

DumpText& DumpText::operator<<(int value) {
    makeRoom(kLongestNumber);
    // to_chars writes no closing zero; its end pointer gives the new used_.
    used_ = size_t(std::to_chars(buffer_ + used_, buffer_ + kSize, value).ptr - buffer_);
    return *this;
}

DumpText& DumpText::g(double value) {
    makeRoom(kLongestNumber);
    used_ = size_t(std::to_chars(buffer_ + used_, buffer_ + kSize, value, std::chars_format::general, 6).ptr -
                   buffer_);
    return *this;
}

DumpText& DumpText::f(double value) {
    makeRoom(kLongestNumber);
    used_ = size_t(std::to_chars(buffer_ + used_, buffer_ + kSize, value, std::chars_format::fixed, 6).ptr -
                   buffer_);
    return *this;
}
