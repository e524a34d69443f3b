// The tokenizer of program lines, and the directives hidden in their comments.
//
// A token is a number (digits and dots, no sign, no exponent), a word (letters only, upper-cased)
// or a symbol (one punctuation character, or a pair of "**", "<>", "<=", "==", ">="). A line feed,
// "%" or "@" ends the line for the tokenizer. A "(" opens a comment wherever it stands; the scan
// goes on from its ")", which then comes as a symbol, so comments do not nest.
#include "program/cnc_program.h"

#include <strings.h>
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kCommentSize = 254;  // characters of a comment's text kept

bool endsLine(char c) {
    return c == '\0' || c == '\n' || c == '%' || c == '@';
}

// The classes of the "C" locale, in ASCII whatever the process's locale: other bytes are blanks.
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isPunctuation(char c) {
    return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') ||
           (c >= '{' && c <= '~');
}

// Whether c joins a symbol whose last character is last: the two-character operators.
bool continuesSymbol(char last, char c) {
    return (last == '*' && c == '*') || (last == '<' && c == '>') ||
           ((last == '<' || last == '=') && c == '=') || (last == '>' && c == '=');
}

// The number of the leading part of digits and dots that reads as a decimal ("1.2.3" is 1.2, "." is 0).
// A run of digits beyond the double range reads as strtod reads it (infinity, or 0 below the least).
double parsedNumber(const char* first, const char* last) {
    double value = 0;
    const std::from_chars_result read = std::from_chars(first, last, value, std::chars_format::fixed);
    if (read.ec == std::errc::result_out_of_range) {
        return strtod(std::string(first, last).c_str(), nullptr);
    }
    return read.ec == std::errc() ? value : 0;
}

// Most numbers of a program have a few digits: up to 15 of them, the digits and the power of ten are
// exact doubles, so one division gives the correctly rounded value, the one strtod gives.
double leadingNumber(const char* first, const char* last) {
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    constexpr int kMostDigits = 15;
    uint64_t digits = 0;
    int count = 0;
    int decimals = -1;  // none until the dot
    for (const char* c = first; c < last; ++c) {
        if (*c == '.') {
            if (decimals >= 0) {
                break;
            }
            decimals = 0;
            continue;
        }
        if (++count > kMostDigits) {
            return parsedNumber(first, last);
        }
        digits = digits * 10 + uint64_t(*c - '0');
        decimals += decimals >= 0;
    }
    return decimals > 0 ? double(digits) / kPowersOfTen[decimals] : double(digits);
}

char upper(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

}  // namespace

// The token's characters never span a comment: the ")" after one ends any token.
CncToken* CncProgram::nextToken(char** cursor) {
    if (!cursor || !*cursor) {
        return nullptr;
    }
    int kind = CncToken::kNone;
    const char* first = nullptr;  // the token's characters: first to last
    const char* last = nullptr;
    char* s = *cursor;
    for (; !endsLine(*s); ++s) {
        if (*s == '(') {
            handleComment(s);
            s += strcspn(s, ")\n");
            if (*s != ')') {
                s += strlen(s);  // an open comment runs to the end of the line
                break;
            }
        }
        const char c = *s;
        if (kind == CncToken::kNone) {
            if (isDigit(c) || c == '.') {
                kind = CncToken::kNumber;
            } else if (isLetter(c)) {
                kind = CncToken::kWord;
            } else if (isPunctuation(c)) {
                kind = CncToken::kSymbol;
            } else {
                continue;  // blanks and other characters between tokens
            }
            first = last = s;
            continue;
        }
        const bool belongs = (kind == CncToken::kNumber && (isDigit(c) || c == '.')) ||
                             (kind == CncToken::kWord && isLetter(c)) ||
                             (kind == CncToken::kSymbol && continuesSymbol(*last, c));
        if (!belongs) {
            break;
        }
        last = s;
    }
    *cursor = s;
    if (kind == CncToken::kNone) {
        return nullptr;
    }
    token.kind = kind;
    token.precedence = 0;
    token.number = kind == CncToken::kNumber ? leadingNumber(first, last + 1) : 0;
    token.text[0] = '\0';
    if (kind != CncToken::kNumber) {
        const size_t n = std::min(size_t(last + 1 - first), size_t(CncToken::kTextSize));
        for (size_t i = 0; i < n; ++i) {
            token.text[i] = upper(first[i]);
        }
        token.text[n] = '\0';
    }
    return &token;
}

// open: the "(" of a comment in the line buffer. The directives look at the rest of the line.
void CncProgram::handleComment(char* open) {
    const bool skipping = repeat_target >= 0;
    if (int(measure_points.size()) < kMaxMeasurePoints && !skipping && strstr(open, "MEASUREPOINT")) {
        double x, y;
        if (sscanf(open, "( MEASUREPOINT X%lf Y%lf", &x, &y) == 2) {
            measure_points.push_back({x, y, 0});
        }
    }
    if (const char* id = strstr(open, "$SessionId")) {
        sscanf(id + 1, "SessionId: %d", &session_id);
    } else if (const char* name = strstr(open, "$MaterialTypeName")) {
        sscanf(name + 1, "MaterialTypeName: \"%255[^\")]", material_name);
    }
    const char* body = open + 1;
    const char* close = strchr(body, ')');
    size_t length = close ? size_t(close - body) + 1 : strlen(body);
    length = std::min(length, size_t(kCommentSize));
    std::string comment(body, length);
    if (comment.size() > 3 && !skipping && strncasecmp(comment.c_str(), "MSG", 3) == 0) {
        if (comment.back() == ')') {
            comment.pop_back();
        }
        flushPath();
        addMessage(0, comment.c_str() + 3);
    }
}
