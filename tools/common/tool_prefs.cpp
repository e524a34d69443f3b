#include "tools/common/tool_prefs.h"

#include "platform/program_log.h"

#include <cstdio>
#include <cstring>

std::unique_ptr<QorControlPrefs> loadToolPrefs(const char* tool, const char* argumentName, int argc,
                                               char** argv, const char** argument) {
    const char* prefsFile = nullptr;
    int arg = 1;
    if (arg + 1 < argc && strcmp(argv[arg], "--prefs") == 0) {
        prefsFile = argv[arg + 1];
        arg += 2;
    }
    if (arg + 1 != argc) {
        fprintf(stderr, "usage: %s [--prefs FILE] %s\n", tool, argumentName);
        return nullptr;
    }
    g_log_file = stderr;
    std::unique_ptr<QorControlPrefs> prefs(prefsFile ? QorControlPrefs::load(prefsFile)
                                                     : new QorControlPrefs());
    if (!prefs) {
        fprintf(stderr, "%s: cannot read the preferences '%s'\n", tool, prefsFile);
        return nullptr;
    }
    g_prefs = prefs.get();
    *argument = argv[arg];
    return prefs;
}
