// Running the dxf2xml program from the tests.
#pragma once

#include <string>
#include <vector>

#include "platform/process.h"

struct Dxf2xmlRun {
    int status = -1;
    std::string messages;  // what the program wrote, standard error included
};

// Runs program with args, each one argument, collecting its standard output and error.
inline Dxf2xmlRun runCapturingErrors(const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1", program};
    argv.insert(argv.end(), args.begin(), args.end());
    Dxf2xmlRun run;
    platform::runProgramCapture(argv, run.messages, run.status);
    return run;
}

inline Dxf2xmlRun runDxf2xml(const std::vector<std::string>& args) {
    return runCapturingErrors(DXF2XML_PATH, args);
}

inline std::string dxf2xmlData(const std::string& name) {
    return std::string(DXF2XML_DATA_DIR) + "/" + name;
}
