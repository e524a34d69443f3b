// What a file holds, told by its content alone: the first pair of consecutive characters (upper-cased)
// that names a format decides, never the file's name or extension.
#pragma once

#include <cstdio>

enum class JobContent { kNone, kHpgl, kGcode, kCutJob, kDxf };

// Reads the file from where it stands, as if a blank stood before it (a leading "%" is G-code), up to
// the deciding pair or the end; kNone when no pair names a format.
JobContent sniffJobContent(FILE* file);
