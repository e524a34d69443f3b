#include "converter/hpgl_numbers.h"

#include <charconv>
#include <cstdint>
#include <cstdio>

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// A character that scanf could take as part of a number already begun: a digit, a decimal point,
// an exponent, a hexadecimal or an infinity or not-a-number spelling.
bool mayContinueNumber(char c) {
    return isDigit(c) || c == '.' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The plain decimal number at text: optional white space and sign, digits with at most one decimal
// point, no exponent, followed by a character that cannot continue a number. These are the numbers
// plots hold, and they convert exactly as the C library converts them: integers of up to 19 digits
// through a 64-bit integer, others correctly rounded like strtod. Anything else gives null, and the
// caller leaves the text to scanf.
const char* plainNumber(const char* text, double& value) {
    const char* p = text;
    while (isSpace(*p)) {
        ++p;
    }
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') {
        ++p;
    }
    const char* digits = p;
    uint64_t integer = 0;
    for (; isDigit(*p); ++p) {
        integer = integer * 10 + uint64_t(*p - '0');
    }
    const bool whole = *p != '.';
    const long integerDigits = p - digits;
    if (!whole) {
        for (++p; isDigit(*p); ++p) {
        }
    }
    if (p - digits == (whole ? 0 : 1) || mayContinueNumber(*p)) {
        return nullptr;
    }
    if (whole && integerDigits <= 19) {
        value = double(integer);
    } else {
        const std::from_chars_result result = std::from_chars(digits, p, value);
        if (result.ec != std::errc() || result.ptr != p) {
            return nullptr;
        }
    }
    if (negative) {
        value = -value;
    }
    return p;
}

bool scanPlain(const char* text, int count, double* numbers, int* used) {
    const char* p = text;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            if (*p == '\0') {
                return false;
            }
            ++p;
        }
        p = plainNumber(p, numbers[i]);
        if (!p) {
            return false;
        }
    }
    *used = int(p - text);
    return true;
}

bool scanWithLibrary(const char* text, int count, double* n, int* used) {
    switch (count) {
        case 1:
            return sscanf(text, "%lf%n", &n[0], used) == 1;
        case 2:
            return sscanf(text, "%lf%*c%lf%n", &n[0], &n[1], used) == 2;
        case 3:
            return sscanf(text, "%lf%*c%lf%*c%lf%n", &n[0], &n[1], &n[2], used) == 3;
        default:
            return false;
    }
}

}  // namespace

bool hpglScanNumbers(const char* text, int count, double* numbers, int* used) {
    return scanPlain(text, count, numbers, used) || scanWithLibrary(text, count, numbers, used);
}
