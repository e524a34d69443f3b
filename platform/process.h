// Outside programs and commands, temporary files and file copies.
//
// Outside values (file names above all) never go into a shell line: programs get them as single
// arguments. Only a configured command line runs through the command interpreter.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Runs "$COMSPEC -c commandLine" (/bin/sh when COMSPEC is unset or empty) and waits for it. The exit
// status, or -1 when the interpreter could not be started or was killed by a signal.
int runCommandLine(const std::string& commandLine);

// As runCommandLine, with the arguments as the command line's positional parameters "$1", "$2"...:
// a configured command names them ("filter \"$1\" \"$2\""), so a file name is never read as shell
// text.
int runCommandLineWith(const std::string& commandLine, const std::vector<std::string>& arguments);

// Runs argv[0] (looked up on PATH when it holds no '/') with exactly these arguments, no shell; a
// "*.bat" program runs as "/bin/sh argv[0] argv[1]...". The exit status, or -1 when it could not be
// started or was killed by a signal.
int runProgram(const std::vector<std::string>& argv);

// As runProgram, collecting the program's standard output in output. True when the program ran and
// exited by itself; status is then its exit status, else -1.
bool runProgramCapture(const std::vector<std::string>& argv, std::string& output, int& status);

// As runCommandLine, collecting at most outputLimit bytes of the standard output in output (the rest
// is read and dropped, so the command never blocks on a full pipe). True when the interpreter was
// started; status is then the exit status, or -1 when a signal ended the command.
bool runCommandLineCapture(const std::string& commandLine, std::string& output, int& status,
                           size_t outputLimit);

// A new empty file "<prefix>XXXXXX" under $TMPDIR (or /tmp), made by mkstemp; its path, "" on failure.
std::string makeTempFile(const std::string& prefix);

// Copies the bytes of from into to, replacing to; false on any error, and when both name one file.
bool copyFile(const std::string& from, const std::string& to);

}  // namespace platform
