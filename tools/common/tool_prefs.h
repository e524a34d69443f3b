// The command line the console tools share: `[--prefs FILE] ARGUMENT`.
#pragma once

#include "config/qorcontrol_prefs.h"

#include <memory>

// Reads the command line, loads the preferences of FILE or the defaults and makes them the process's
// g_prefs; the program log goes to the standard error stream. Null, with a line on the standard error
// stream naming the tool, on a usage error or when FILE cannot be read; else *argument is the argument.
std::unique_ptr<QorControlPrefs> loadToolPrefs(const char* tool, const char* argumentName, int argc,
                                               char** argv, const char** argument);
