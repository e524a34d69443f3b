#include "converter/cnv_command_line.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

void cnvPrintUsage(const char* program) {
    fprintf(stderr, "Usage: %s [option] input output\n", program);
    fputs("\toptions: -dxf | -split pagesize | -break\n", stderr);
}

bool cnvParseCommandLine(int argc, char** argv, CnvCommandLine& line) {
    int arg = 1;
    // An option starts with '-' and has at least two characters; the first other argument is the
    // input. Unknown options are skipped without a word.
    for (; arg < argc && argv[arg][0] == '-' && argv[arg][1] != '\0'; ++arg) {
        const char* option = argv[arg];
        if (strcmp(option, "-break") == 0) {
            line.breakMode = true;
        } else if (strcmp(option, "-dxf") == 0) {
            line.dxf = true;
        } else if (strcmp(option, "-split") == 0) {
            // Pages of no size would never end the split: such a size is refused.
            if (arg + 1 >= argc) {
                return false;
            }
            line.splitMode = true;
            line.pageSize = atof(argv[++arg]);
            if (!(line.pageSize > 0)) {
                return false;
            }
        }
    }
    if (arg >= argc) {
        return false;
    }
    line.input = argv[arg];
    line.output = arg + 1 < argc ? argv[arg + 1] : "out.plt";
    return true;
}
