#include "tools/dxf2xml/dxf_pairs.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/file_handle.h"

namespace {

const char kBinarySentinel[] = "AutoCAD Binary DXF";
const char kByteOrderMark[] = "\xEF\xBB\xBF";

bool readWholeFile(const std::string& path, std::string& text, std::string& error) {
    platform::FileHandle file = platform::openFile(path.c_str(), "rb");
    if (file) {
        char buffer[65536];
        size_t count;
        while ((count = fread(buffer, 1, sizeof buffer, file.get())) > 0) {
            text.append(buffer, count);
        }
        if (!ferror(file.get())) {
            return true;
        }
    }
    error = "cannot read '" + path + "': " + strerror(errno);
    return false;
}

// Lines split at LF, each without its LF or the CR before it. A last line without LF counts.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        size_t length = end - start;
        if (length > 0 && text[end - 1] == '\r') {
            --length;
        }
        lines.push_back(text.substr(start, length));
        start = end + 1;
    }
    return lines;
}

// A group code: an integer, blanks around it allowed.
bool parseGroupCode(const std::string& line, int& code) {
    const char* begin = line.c_str();
    char* end = nullptr;
    errno = 0;
    long value = strtol(begin, &end, 10);
    if (end == begin || errno != 0 || value < -32768 || value > 32767) {
        return false;
    }
    end += strspn(end, " \t");
    code = static_cast<int>(value);
    return *end == '\0';
}

// Every DXF file begins with a section, perhaps after comments (group 999).
bool beginsWithSection(const std::vector<DxfPair>& pairs) {
    for (const DxfPair& pair : pairs) {
        if (pair.code != 999) {
            return pair.code == 0 && dxfTrimmed(pair.value) == "SECTION";
        }
    }
    return false;
}

}  // namespace

std::string dxfTrimmed(const std::string& text) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool readDxfPairs(const std::string& path, std::vector<DxfPair>& pairs, std::string& error) {
    std::string text;
    if (!readWholeFile(path, text, error)) {
        return false;
    }
    if (text.compare(0, sizeof kBinarySentinel - 1, kBinarySentinel) == 0) {
        error = "'" + path + "' is a binary DXF file; only ASCII DXF can be read";
        return false;
    }
    if (text.compare(0, sizeof kByteOrderMark - 1, kByteOrderMark) == 0) {
        text.erase(0, sizeof kByteOrderMark - 1);
    }
    const std::vector<std::string> lines = splitLines(text);
    pairs.clear();
    for (size_t line = 0; line + 1 < lines.size(); line += 2) {
        DxfPair pair;
        if (!parseGroupCode(lines[line], pair.code)) {
            error = "'" + path + "' is not a DXF file: no group code on line " + std::to_string(line + 1);
            return false;
        }
        pair.value = lines[line + 1];
        pairs.push_back(std::move(pair));
    }
    if (!beginsWithSection(pairs)) {
        error = "'" + path + "' is not a DXF file: it does not begin with a section";
        return false;
    }
    if (lines.size() % 2 != 0) {
        error = "'" + path + "' ends inside a group: line " + std::to_string(lines.size()) + " has no value";
        return false;
    }
    return true;
}
