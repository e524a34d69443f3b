// A C stream that closes itself.
#pragma once

#include <cstdio>
#include <memory>

namespace platform {

struct FileCloser {
    void operator()(FILE* file) const { fclose(file); }
};
using FileHandle = std::unique_ptr<FILE, FileCloser>;

// fopen; an empty handle when the file cannot be opened.
inline FileHandle openFile(const char* path, const char* mode) {
    return FileHandle(fopen(path, mode));
}

}  // namespace platform
