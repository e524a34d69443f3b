#include "converter/hpgl_fields.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kBlockSize = size_t(1) << 20;

bool isTerminator(char c) {
    return c == ';' || c == '\n' || c == '\r';
}

}  // namespace

// The unread rest kept by refill is shorter than a field, so every refill has a whole block of room.
HpglFieldReader::HpglFieldReader(FILE* file) : file_(file), block_(kBlockSize + kHpglFieldLimit + 1) {}

bool HpglFieldReader::refill() {
    if (atEnd_) {
        return false;
    }
    std::memmove(block_.data(), block_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
    const size_t read = fread(block_.data() + end_, 1, block_.size() - 1 - end_, file_);
    if (read == 0) {
        atEnd_ = true;
        return false;
    }
    end_ += read;
    return true;
}

const char* HpglFieldReader::next() {
    for (;;) {
        while (begin_ < end_ && isTerminator(block_[begin_])) {
            ++begin_;
        }
        if (begin_ < end_) {
            break;
        }
        if (!refill()) {
            return nullptr;
        }
    }
    for (;;) {
        const size_t limit = std::min(end_, begin_ + kHpglFieldLimit);
        size_t stop = begin_;
        while (stop < limit && !isTerminator(block_[stop])) {
            ++stop;
        }
        if (stop == end_) {
            // The data ran out inside the field: read on, or end the field with the file.
            if (refill()) {
                continue;
            }
            stop = end_;
        }
        // stop is on a terminator, on the character after a full field (consumed either way), or
        // on the spare place behind the data.
        char* field = block_.data() + begin_;
        block_[stop] = '\0';
        begin_ = std::min(stop + 1, end_);
        return field;
    }
}
