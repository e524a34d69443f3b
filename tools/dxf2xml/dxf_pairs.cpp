/*
 * Reads a whole file into memory, splits it into lines and takes these two at a time as group code
 * and value. Binary files are turned away before any line is parsed, and a leading byte order mark
 * is dropped. Reading stops at the end-of-file pair, and only then is the list checked for a
 * section at its start and for a code left without a value. The line reader's count supplies the
 * line numbers in the error messages.
 */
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
        // fread returns 0 both at the end of the file and on an error; ferror tells them apart. An
        // empty file passes here and is refused later, as it has no section.
        if (!ferror(file.get())) {
            return true;
        }
    }
    error = "cannot read '" + path + "': " + strerror(errno);
    return false;
}

// The lines of a text one by one, each without its LF or the CR before it. A last line without LF
// counts.
class LineReader {
  public:
    explicit LineReader(const std::string& text) : text_(text) {}

    bool next(std::string& line) {
        if (at_ >= text_.size()) {
            return false;
        }
        size_t end = text_.find('\n', at_);
        if (end == std::string::npos) {
            end = text_.size();
        }
        size_t length = end - at_;
        if (length > 0 && text_[end - 1] == '\r') {
            --length;
        }
        line.assign(text_, at_, length);
        // After a last line without LF this lies one past the size, which the test at the top also
        // takes as the end. For "0\r\n" the line is "0" and at_ becomes 3, so no empty line
        // follows.
        at_ = end + 1;
        ++count_;
        return true;
    }

    // The number of lines read so far.
    size_t count() const { return count_; }

  private:
    const std::string& text_;
    size_t at_ = 0;
    size_t count_ = 0;
};

// A group code: an integer, blanks around it allowed.
bool parseGroupCode(const std::string& line, int& code) {
    const char* begin = line.c_str();
    char* end = nullptr;
    errno = 0;
    long value = strtol(begin, &end, 10);
    // strtol skips leading blanks itself, and an unmoved end pointer means there were no digits,
    // as on an empty line. Codes must fit a signed 16-bit integer. " 10 " gives 10, while "10x"
    // fails below because 'x' remains.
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

bool isEndOfFile(const DxfPair& pair) {
    return pair.code == 0 && dxfTrimmed(pair.value) == "EOF";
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
        // Left in place, the mark would make the first group code unreadable.
        text.erase(0, sizeof kByteOrderMark - 1);
    }
    LineReader lines(text);
    std::string codeLine;
    bool endsInsidePair = false;
    pairs.clear();
    while (!endsInsidePair && lines.next(codeLine)) {
        DxfPair pair;
        if (!parseGroupCode(codeLine, pair.code)) {
            error =
                "'" + path + "' is not a DXF file: no group code on line " + std::to_string(lines.count());
            return false;
        }
        endsInsidePair = !lines.next(pair.value);
        if (!endsInsidePair) {
            pairs.push_back(std::move(pair));
            // The test looks at the stored pair because the local one has been moved from.
            if (isEndOfFile(pairs.back())) {
                break;  // writers and transfers leave padding or junk after it
            }
        }
    }
    // Checked before the missing value, so a file holding just the line "0" is reported as not
    // being DXF rather than as cut short.
    if (!beginsWithSection(pairs)) {
        error = "'" + path + "' is not a DXF file: it does not begin with a section";
        return false;
    }
    if (endsInsidePair) {
        error = "'" + path + "' ends inside a group: line " + std::to_string(lines.count()) + " has no value";
        return false;
    }
    return true;
}
