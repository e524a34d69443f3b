// qorcontrol, the operator's program. The entry does what the desktop start-up does before the
// program proper: the folders of the program's own files, the log (truncated at each start), and the
// argument vector: the program name, "-s" (the command server always runs) and at most 30 words of
// the command line, argv's own strings, so that masking the password masks what the process list
// shows. The command line is never written to the log: it may hold the production-server password.
// The programs the preferences name by bare name (the DXF filter "dxf2xml" above all) are built and
// installed beside this one: its own folder comes first on PATH, so they are found however the
// program was started.
#include "app/startup.h"
#include "app/startup_options.h"
#include "platform/paths.h"
#include "platform/program_log.h"
#include "platform/sockets.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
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

void putOwnFolderFirstOnPath() {
    std::error_code failed;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failed);
    if (failed) {
        return;
    }
    std::string rest = std::getenv("PATH") ? std::getenv("PATH") : "";
    if (rest.empty()) {  // the system's default search path, which an unset PATH stands for
        rest.resize(confstr(_CS_PATH, nullptr, 0));
        confstr(_CS_PATH, rest.data(), rest.size());
        rest.resize(std::strlen(rest.c_str()));
    }
    setenv("PATH", (self.parent_path().string() + ":" + rest).c_str(), 1);
}

}  // namespace

int main(int argc, char** argv) {
    openProgramLog();
    putOwnFolderFirstOnPath();
    platform::ignoreSigpipe();
    std::vector<char*> words = startArgumentVector(argc, argv);
    return qorcontrolMain(int(words.size()), words.data());
}
