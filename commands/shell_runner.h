// Configured command lines (the drive scripts, the editors, the file preprocessor) run through the
// command interpreter. Only the operator's own configuration reaches it; outside values never do.
#pragma once

// Flushes every C stream first, so the program log holds all that was written before the child's own
// output; then runs "$COMSPEC -c commandLine" (/bin/sh without COMSPEC) and waits without a time
// limit. The exit status; -1 when the interpreter could not start or a signal ended it. The child
// inherits none of our descriptors beyond the standard three. Callers take any status but 0 as failure.
int runShellCommand(const char* commandLine);
