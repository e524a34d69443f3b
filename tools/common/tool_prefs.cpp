/*
 * Turns a console tool's command line into loaded preferences and one final argument.
 * loadToolPrefs puts --prefs ahead of the tool's own options in a single list, which takeOptions
 * fills with values and printUsage prints when the line does not fit. The values are pointers into
 * argv, not copies.
 */
#include "tools/common/tool_prefs.h"

#include "platform/program_log.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

void printUsage(const char* tool, const char* argumentName, const std::vector<ToolOption>& options) {
    std::string usage = std::string("usage: ") + tool;
    for (const ToolOption& option : options) {
        usage += std::string(" [") + option.name + " " + option.value_name + "]";
    }
    fprintf(stderr, "%s %s\n", usage.c_str(), argumentName);
}

// Takes the pairs of an option and its value before the last argument; false on an unknown option or
// one without its value.
bool takeOptions(int argc, char** argv, std::vector<ToolOption>& options) {
    // Program name, whole pairs and argument make an even count: "jobrun --max-time 20 JOB" is 4,
    // while 3 means half a pair. A caller can pass 1 to get the usage printed.
    if (argc < 2 || argc % 2 != 0) {
        return false;
    }
    for (int arg = 1; arg < argc - 1; arg += 2) {
        ToolOption* found = nullptr;
        for (ToolOption& option : options) {
            found = strcmp(argv[arg], option.name) == 0 ? &option : found;
        }
        if (!found) {
            return false;
        }
        // An option given twice keeps its last value.
        found->value = argv[arg + 1];
    }
    return true;
}

}  // namespace

std::unique_ptr<QorControlPrefs> loadToolPrefs(const char* tool, const char* argumentName, int argc,
                                               char** argv, const char** argument,
                                               std::vector<ToolOption>* toolOptions) {
    std::vector<ToolOption> options = {{"--prefs", "FILE"}};
    if (toolOptions) {
        options.insert(options.end(), toolOptions->begin(), toolOptions->end());
    }
    if (!takeOptions(argc, argv, options)) {
        printUsage(tool, argumentName, options);
        return nullptr;
    }
    if (toolOptions) {
        // Index 0 is --prefs, so the tool's options start at 1; after a usage error its list stays
        // untouched.
        std::copy(options.begin() + 1, options.end(), toolOptions->begin());
    }
    g_log_file = stderr;
    const char* prefsFile = options[0].value;
    std::unique_ptr<QorControlPrefs> prefs(prefsFile ? QorControlPrefs::load(prefsFile)
                                                     : new QorControlPrefs());
    // Only a failed load gives null, so prefsFile is set here.
    if (!prefs) {
        fprintf(stderr, "%s: cannot read the preferences '%s'\n", tool, prefsFile);
        return nullptr;
    }
    // The caller owns the record for the whole run; the published pointer only borrows it.
    setCurrentPrefs(std::shared_ptr<QorControlPrefs>(std::shared_ptr<QorControlPrefs>(), prefs.get()));
    *argument = argv[argc - 1];
    return prefs;
}
