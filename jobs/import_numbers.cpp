/*
 * Parses one number at a cursor with strtod or strtol and moves the cursor only on success, so a
 * caller can try another reading at the same place.
 */
#include "jobs/import_numbers.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

bool readFiniteNumber(const char*& text, double& value) {
    char* end = nullptr;
    const double number = std::strtod(text, &end);
    if (end == text || !std::isfinite(number)) {
        return false;
    }
    value = number;
    text = end;
    return true;
}

bool readInt(const char*& text, int& value) {
    char* end = nullptr;
    // strtol signals overflow through errno but never clears it.
    errno = 0;
    const long number = std::strtol(text, &end, 10);
    if (end == text || errno == ERANGE || number < INT_MIN || number > INT_MAX) {
        return false;
    }
    value = int(number);
    text = end;
    return true;
}
