// cncdump [--prefs FILE] PROGRAM: reads PROGRAM as a top-level program without a start point, with
// the preferences of FILE or the defaults, and prints its action list on the standard output; the
// reader's log goes to the standard error stream. Exit status 1 when a file cannot be read.
#include "config/qorcontrol_prefs.h"
#include "platform/program_log.h"
#include "program/cnc_program.h"

#include <cstdio>
#include <cstring>
#include <memory>

int main(int argc, char** argv) {
    const char* prefsFile = nullptr;
    int arg = 1;
    if (arg + 1 < argc && strcmp(argv[arg], "--prefs") == 0) {
        prefsFile = argv[arg + 1];
        arg += 2;
    }
    if (arg + 1 != argc) {
        fprintf(stderr, "usage: cncdump [--prefs FILE] PROGRAM\n");
        return 1;
    }
    g_log_file = stderr;
    std::unique_ptr<QorControlPrefs> prefs(prefsFile ? QorControlPrefs::load(prefsFile)
                                                     : new QorControlPrefs());
    if (!prefs) {
        fprintf(stderr, "cncdump: cannot read the preferences '%s'\n", prefsFile);
        return 1;
    }
    g_prefs = prefs.get();
    CncProgram program(argv[arg], nullptr, false, nullptr, false);
    if (program.reading) {
        fprintf(stderr, "cncdump: cannot read '%s'\n", argv[arg]);
        return 1;
    }
    program.dumpActions();
    return 0;
}
