/*
 * Cuts lines out of a block buffer: next copies up to a line feed or the room left, and calls
 * refill once at_ reaches end_, so a line may span two blocks.
 */
#include "program/program_lines.h"

#include <algorithm>
#include <cstring>

size_t ProgramLines::next(char* buffer, size_t size) {
    size_t length = 0;
    while (length + 1 < size && (at_ < end_ || refill())) {
        const char* from = block_.data() + at_;
        const size_t available = std::min(end_ - at_, size - 1 - length);
        const void* feed = memchr(from, '\n', available);
        const size_t take = feed ? size_t(static_cast<const char*>(feed) - from) + 1 : available;
        memcpy(buffer + length, from, take);
        length += take;
        at_ += take;
        if (feed) {
            break;
        }
    }
    buffer[length] = '\0';
    return length;
}

void ProgramLines::rewind() {
    ::rewind(file_);
    // Buffered bytes are dropped too, or next would go on inside the old block.
    at_ = end_ = 0;
}

bool ProgramLines::refill() {
    at_ = 0;
    end_ = fread(block_.data(), 1, block_.size(), file_);
    return end_ > 0;
}
