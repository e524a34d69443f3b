// What a file holds, told by its structure alone, never by its name or extension: a DXF drawing by a
// group code 0 with SECTION among its first pairs, a cut job by its XML markup, and after blank lines
// and comments (parentheses or a leading ";" in a program, 999 pairs in a DXF) a program by a line of
// address words or a leading "%", a plot by an escape sequence or a first instruction.
#pragma once

#include <cstdio>

enum class JobContent { kNone, kHpgl, kGcode, kCutJob, kDxf };

// Reads the head of the file from where it stands; kNone when no structure fits.
JobContent sniffJobContent(FILE* file);
