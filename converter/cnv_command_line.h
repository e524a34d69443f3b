// kelvane's command line: options, the input path, then the output path.
#pragma once

#include <string>

struct CnvCommandLine {
    bool dxf = false;        // -dxf: the input is a DXF drawing
    bool breakMode = false;  // -break: split strokes at their corners, write them as they are
    bool splitMode = false;  // -split SIZE: cut the drawing into pages of SIZE
    double pageSize = 0;
    std::string input;
    std::string output;
};

// "Usage: %s [option] input output" and the options line, on stderr.
void cnvPrintUsage(const char* program);

// Reads the options and the two paths of argv (argc counts the program name). False when no input
// path is left after the options, or when -split has no page size greater than 0: the caller prints
// the usage then.
bool cnvParseCommandLine(int argc, char** argv, CnvCommandLine& line);
