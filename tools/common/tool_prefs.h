// The command line the console tools share: `[--prefs FILE] [OPTION VALUE]... ARGUMENT`.
#pragma once

#include "config/qorcontrol_prefs.h"

#include <memory>
#include <vector>

// An option of one tool beyond --prefs: its name ("--max-time"), the name of its value in the usage
// line ("SECONDS") and the value given, none when it is not.
struct ToolOption {
    const char* name;
    const char* value_name;
    const char* value = nullptr;
};

// Reads the command line, loads the preferences of FILE or the defaults and makes them the process's
// currentPrefs(); the program log goes to the standard error stream. The tool's options may come in any order
// before the argument. Null, with a line on the standard error stream naming the tool, on a usage error
// or when FILE cannot be read; else *argument is the argument.
std::unique_ptr<QorControlPrefs> loadToolPrefs(const char* tool, const char* argumentName, int argc,
                                               char** argv, const char** argument,
                                               std::vector<ToolOption>* options = nullptr);
