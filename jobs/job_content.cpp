// Sniffing by structure. A letter pair anywhere in the head of a file says little: a program's leading
// comment ("Gordon, Garage door") holds "AR", "EN" and "SE" and would pass for a plot or a drawing.
// So comments and blank lines are passed over first, and then the first line of the file must have
// the form of its format.
#include "jobs/job_content.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t kHeadSize = 1 << 16;  // bytes of the file looked at
constexpr int kDxfPairsLooked = 16;    // pairs within which a DXF opens its first section
constexpr char kEscape = 27;

// The instructions a plot may begin with (HP-GL and HP-GL/2), as pairs of upper-case letters.
constexpr char kPlotInstructions[] =
    "AA AC AD AF AH AP AR AS BL BP BR BZ CA CC CF CI CM CO CP CR CS CT CV DC DF DI DL DP DR DS DT DV EA EC "
    "EP "
    "ER ES EW FI FN FP FR FS FT GC GM GP IM IN IP IR IV IW KY LA LB LM LO LT MC MG MT NP NR OA OC OD OE OF "
    "OG "
    "OH OI OL OO OP OS OT OW PA PB PC PD PE PG PM PR PS PT PU PW QL RA RF RO RP RR RT SA SB SC SD SG SI SL "
    "SM "
    "SP SR SS ST SV TD TL TR UC UF UL VS WD WG WU XT YT";

bool isLineBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

bool isLetter(char c) {
    return isalpha(static_cast<unsigned char>(c)) != 0;
}

bool isDigit(char c) {
    return isdigit(static_cast<unsigned char>(c)) != 0;
}

std::string trimmed(const std::string& line) {
    size_t first = 0, last = line.size();
    while (first < last && isLineBlank(line[first])) {
        ++first;
    }
    while (last > first && isLineBlank(line[last - 1])) {
        --last;
    }
    return line.substr(first, last - first);
}

std::vector<std::string> linesOf(const std::string& head) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < head.size()) {
        size_t end = head.find('\n', start);
        if (end == std::string::npos) {
            end = head.size();
        }
        lines.push_back(trimmed(head.substr(start, end - start)));
        start = end + 1;
    }
    return lines;
}

bool isGroupCode(const std::string& line, long* code) {
    char* end = nullptr;
    *code = strtol(line.c_str(), &end, 10);
    return !line.empty() && *end == '\0';
}

// Pairs of a group code line and a value line; comments (999) count for nothing.
bool opensDxfSection(const std::vector<std::string>& lines) {
    int pairs = 0;
    for (size_t i = 0; i + 1 < lines.size() && pairs < kDxfPairsLooked; i += 2) {
        long code = 0;
        if (!isGroupCode(lines[i], &code)) {
            return false;
        }
        if (code == 999) {
            continue;
        }
        if (code == 0 && lines[i + 1] == "SECTION") {
            return true;
        }
        ++pairs;
    }
    return false;
}

// From s past a bracketed expression opened at s, nesting counted; to the end when it is not closed.
const char* pastBracket(const char* s) {
    int depth = 0;
    for (; *s; ++s) {
        depth += *s == '[' ? 1 : *s == ']' ? -1 : 0;
        if (depth == 0) {
            return s + 1;
        }
    }
    return s;
}

// An operand as the program's words take it: a signed number, a variable or a bracket.
const char* pastOperand(const char* s) {
    while (*s == '+' || *s == '-' || isLineBlank(*s)) {
        ++s;
    }
    if (*s == '#') {
        ++s;
        if (*s == '<') {  // a named parameter: "#<xscale>"
            const char* close = strchr(s, '>');
            return close ? close + 1 : s;
        }
    }
    if (*s == '[') {
        return pastBracket(s);
    }
    while (isDigit(*s) || *s == '.') {
        ++s;
    }
    return s;
}

bool startsOperand(char c) {
    return isDigit(c) || c == '.' || c == '+' || c == '-' || c == '[' || c == '#';
}

// A line of address words (a letter and its operand, as in N10 G01X-5.2 F[#1*2]), with comments
// in parentheses, a ";" comment at its end, a leading "/" and variable assignments.
bool isProgramLine(const std::string& line) {
    const char* s = line.c_str();
    if (*s == '/') {
        ++s;
    }
    int words = 0;
    while (*s && *s != ';') {
        if (isLineBlank(*s)) {
            ++s;
        } else if (*s == '(') {
            const char* close = strchr(s, ')');
            s = close ? close + 1 : s + strlen(s);
        } else if (*s == '#') {
            const char* after = pastOperand(s);
            while (isLineBlank(*after)) {
                ++after;
            }
            return after != s + 1 && *after == '=';  // "#1 = ...": the value may be any expression
        } else if (isLetter(*s)) {
            const char* operand = s + 1;
            while (isLineBlank(*operand)) {
                ++operand;
            }
            if (!startsOperand(*operand)) {
                return false;
            }
            s = pastOperand(operand);
            ++words;
        } else {
            return false;
        }
    }
    return words > 0;
}

// A line that is only comments in parentheses.
bool isCommentLine(const std::string& line) {
    const char* s = line.c_str();
    while (*s == '(') {
        const char* close = strchr(s, ')');
        if (!close) {
            return true;
        }
        s = close + 1;
        while (isLineBlank(*s)) {
            ++s;
        }
    }
    return *s == '\0';
}

bool isPlotInstruction(char first, char second) {
    const char a = char(toupper(static_cast<unsigned char>(first)));
    const char b = char(toupper(static_cast<unsigned char>(second)));
    for (size_t i = 0; i + 1 < sizeof kPlotInstructions; i += 3) {
        if (kPlotInstructions[i] == a && kPlotInstructions[i + 1] == b) {
            return true;
        }
    }
    return false;
}

// An instruction of a plot (two letters and no third), after the separators a plot may begin with.
bool isPlotStart(const char* s) {
    while (*s == ';' || isLineBlank(*s)) {
        ++s;
    }
    return isLetter(s[0]) && isLetter(s[1]) && !isLetter(s[2]) && isPlotInstruction(s[0], s[1]);
}

// The first line that is no blank line and no comment decides.
JobContent contentOfFirstLine(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        if (line.empty() || isCommentLine(line)) {
            continue;
        }
        if (line[0] == kEscape) {
            return JobContent::kHpgl;
        }
        if (line[0] == '<') {
            return JobContent::kCutJob;
        }
        if (line[0] == '%' || isProgramLine(line)) {
            return JobContent::kGcode;
        }
        if (isPlotStart(line.c_str())) {
            return JobContent::kHpgl;
        }
        if (line[0] != ';') {
            return JobContent::kNone;
        }
    }
    return JobContent::kNone;
}

}  // namespace

JobContent sniffJobContent(FILE* file) {
    std::string head(kHeadSize, '\0');
    head.resize(fread(&head[0], 1, head.size(), file));
    if (head.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        head.erase(0, 3);  // a UTF-8 byte order mark
    }
    const std::vector<std::string> lines = linesOf(head);
    if (opensDxfSection(lines)) {
        return JobContent::kDxf;
    }
    return contentOfFirstLine(lines);
}
