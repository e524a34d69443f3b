// ctrlserve [--prefs FILE] --port N: the command server on 127.0.0.1, serving the simulated machine
// (the controller the preferences of FILE or the defaults make, the Null Driver unless they name
// another) until SIGTERM or SIGINT. Port 0 takes a free port; the port served is printed on the
// first line of the standard output ("ctrlserve: port N"), so that a script can connect to it.
// Exit status 1 on a usage error or when the server cannot listen; 2 when SIGTERM or SIGINT came before
// it served (while its start waited for its preferences, say), with a line on the standard error stream
// saying so. A second SIGTERM or SIGINT ends it at once, wherever its end waits.
#include "control/controller_factory.h"
#include "control/controller_use.h"
#include "platform/clock.h"
#include "platform/program_log.h"
#include "platform/sockets.h"
#include "remote/ctrl_server.h"
#include "tools/common/tool_prefs.h"

#include <unistd.h>

#include <atomic>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr long kHighestPort = 65535;
constexpr int kStoppedBeforeServing = 2;
constexpr char kStoppedBeforeServingLine[] = "ctrlserve: stopped by a signal before serving\n";
// How long that line waits for room on the standard error stream (a pipe nobody reads): the stop ends
// the program within a second whatever the stream.
constexpr int kLineWaitMs = 500;

// Set once the server is published: a stop signal then ends the program through the server's end.
std::atomic<bool> g_serving{false};

void takeStopSignals(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = SA_NODEFER;  // a second signal during the handler's own wait ends the program
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

// Before the server serves, nothing of the start needs an end of its own (no client came), and the call
// the start waits in may wait for good (a preferences FIFO nobody writes): the program ends at once.
void endBeforeServing() {
    if (logHasRoom(STDERR_FILENO, kLineWaitMs)) {
        const ssize_t written =
            write(STDERR_FILENO, kStoppedBeforeServingLine, sizeof kStoppedBeforeServingLine - 1);
        static_cast<void>(written);  // a stream that refuses it leaves the exit status to say so
    }
    _exit(kStoppedBeforeServing);
}

// The first stop signal; the next one takes its default action and ends the program at once, wherever
// its end waits (a log file or a standard error stream nobody reads).
void stopServer(int) {
    takeStopSignals(SIG_DFL);
    if (!g_serving) {
        endBeforeServing();
    }
    if (CtrlServer* server = g_command_server.load()) {
        server->requestStop();
    }
}

bool readPort(const char* text, int* port) {
    char* end = nullptr;
    const long value = strtol(text, &end, 10);
    *port = int(value);
    return end != text && *end == '\0' && value >= 0 && value <= kHighestPort;
}

}  // namespace

int main(int argc, char** argv) {
    setlocale(LC_NUMERIC, "C");
    platform::ignoreSigpipe();
    takeStopSignals(stopServer);  // before anything that may wait
    // The port comes last, after "--port"; without it the usage is printed.
    const bool portGiven = argc >= 3 && strcmp(argv[argc - 2], "--port") == 0;
    const char* portOption = nullptr;
    const std::unique_ptr<QorControlPrefs> prefs =
        loadToolPrefs("ctrlserve", "--port N", portGiven ? argc - 1 : 1, argv, &portOption);
    int port = 0;
    if (!prefs) {
        return 1;
    }
    if (!readPort(argv[argc - 1], &port)) {
        fprintf(stderr, "ctrlserve: --port takes a port number from 0 to 65535, not '%s'\n", argv[argc - 1]);
        return 1;
    }
    g_tsc_ticks_per_second = platform::currentClock().rate();
    replaceController(createController(*prefs).release());

    CtrlServer server(port, "127.0.0.1");
    if (server.stopRequested()) {
        replaceController(nullptr);
        return 1;
    }
    g_command_server = &server;
    g_serving = true;  // after the publication: a stop signal from here on reaches the server
    printf("ctrlserve: port %d\n", server.boundPort());
    fflush(stdout);
    server.run();
    g_command_server = nullptr;
    replaceController(nullptr);
    return 0;
}
