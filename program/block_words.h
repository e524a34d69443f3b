// Reading the address words of a block as the dialect's codes use them: values that go into an
// integer field are cut toward zero, and a value no int can hold counts as not given.
#pragma once

#include "program/cnc_program.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

// The value cut to an int, or the fallback when it cannot be cut.
inline int wholeOr(double value, int fallback) {
    int whole = fallback;
    return cutToInt(value, &whole) ? whole : fallback;
}

// true, with the word cut to an int, when the block gives the letter and the value can be cut.
inline bool givenWhole(const CncBlock& b, char letter, int* out) {
    return b.has(letter) && cutToInt(b[letter], out);
}

// The word as written, or the fallback when the block does not give it.
inline double valueOr(const CncBlock& b, char letter, double fallback) {
    return b.has(letter) ? b[letter] : fallback;
}

// The word cut to an int, or the fallback when it is not given or cannot be cut.
inline int wholeOr(const CncBlock& b, char letter, int fallback) {
    int whole = fallback;
    return givenWhole(b, letter, &whole) ? whole : fallback;
}

// A value held in single precision: beyond the float range it saturates instead of overflowing.
inline float singlePrecision(double value) {
    return std::isnan(value) ? float(value) : float(std::clamp(value, double(-FLT_MAX), double(FLT_MAX)));
}
