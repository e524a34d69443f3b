/*
 * Turns a null command line into an empty one before running it.
 */
#include "commands/shell_runner.h"

#include "platform/process.h"

#include <cstdio>

int runShellCommand(const char* commandLine) {
    std::fflush(nullptr);
    return platform::runCommandLine(commandLine ? commandLine : "");
}
