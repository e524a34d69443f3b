// cncdump [--prefs FILE] PROGRAM: reads PROGRAM as a top-level program without a start point, with
// the preferences of FILE or the defaults, and prints its action list on the standard output; the
// reader's log goes to the standard error stream. Exit status 1 when a file cannot be read.
#include "program/cnc_program.h"
#include "tools/common/tool_prefs.h"

#include <cstdio>

int main(int argc, char** argv) {
    const char* file = nullptr;
    const std::unique_ptr<QorControlPrefs> prefs = loadToolPrefs("cncdump", "PROGRAM", argc, argv, &file);
    if (!prefs) {
        return 1;
    }
    CncProgram program(file, nullptr, false, nullptr, false);
    if (program.reading) {
        fprintf(stderr, "cncdump: cannot read '%s'\n", file);
        return 1;
    }
    program.dumpActions();
    return 0;
}
