// The filter as a whole: an ASCII DXF file in, one XML document out.
#pragma once

#include <string>

// Writes the document of the drawing in input to output (UTF-8). On failure returns false with one
// line in error; a drawing that cannot be read leaves output untouched.
bool convertDxfFile(const std::string& input, const std::string& output, std::string& error);
