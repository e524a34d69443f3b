// Numbers of imported drawings, read the way the C conversions read them (leading blanks, a sign,
// digits, an exponent), except that NaN and infinity never count as numbers.
#pragma once

// Reads a number at text and moves text past it; false, text unmoved, when none reads there.
bool readFiniteNumber(const char*& text, double& value);

// Reads a whole number; false, text unmoved, when none reads there or it does not fit an int.
bool readInt(const char*& text, int& value);
