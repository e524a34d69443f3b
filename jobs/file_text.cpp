#include "jobs/file_text.h"

#include <cstdio>

bool readFileText(const char* path, std::string& text) {
    text.clear();
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        return false;
    }
    // The size is only a hint: the file is read to its end whatever it says.
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        text.reserve(size > 0 ? size_t(size) : 0);
        std::rewind(file);
    }
    char buffer[1 << 16];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, n);
    }
    const bool ok = !std::ferror(file);
    std::fclose(file);
    if (!ok) {
        text.clear();
    }
    return ok;
}
