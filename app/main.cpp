// qorcontrol, the operator's program. The entry does what the desktop start-up does before the
// program proper: the folders of the program's own files, the log (truncated at each start), and the
// argument vector: the program name, "-s" (the command server always runs) and at most 30 words of
// the command line, argv's own strings, so that masking the password masks what the process list
// shows. The command line is never written to the log: it may hold the production-server password.
#include "app/startup.h"
#include "app/startup_options.h"
#include "platform/paths.h"
#include "platform/program_log.h"
#include "platform/sockets.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

const char kMainFolder[] = "c:/vantrel";
const char kMainLogFolder[] = "c:/vantrel/logs";
const char kMainLogFile[] = "c:/vantrel/logs/qorcontrol.log";
// Every Windows machine has it; here the device marker and the job loaders' working files need it.
const char kMainTempFolder[] = "c:/temp";

void openProgramLog() {
    platform::makeFolders(kMainFolder);
    platform::makeFolders(kMainLogFolder);
    platform::makeFolders(kMainTempFolder);
    if (FILE* log = fopen(platform::mapPath(kMainLogFile).c_str(), "w")) {
        setvbuf(log, nullptr, _IOLBF, 0);
        g_log_file = log;
    }
}

}  // namespace

int main(int argc, char** argv) {
    openProgramLog();
    platform::ignoreSigpipe();
    std::vector<char*> words = startArgumentVector(argc, argv);
    return qorcontrolMain(int(words.size()), words.data());
}
