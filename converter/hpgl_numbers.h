// The numbers of HPGL parameters, read exactly as the C library's scanf reads "%lf" directives that
// are each separated by one "%*c" (one character of any kind), without its cost: scanf measures the
// whole rest of the field on every call, which makes a long coordinate list quadratic.
#pragma once

// Reads count (1 to 3) numbers from text, the first after optional white space, each further one
// after exactly one character of any kind and optional white space. True when all of them were read,
// with the values in numbers and the characters used in used; false otherwise.
bool hpglScanNumbers(const char* text, int count, double* numbers, int* used);
