// ctrlserve [--prefs FILE] --port N: the command server on 127.0.0.1, serving the simulated machine
// (the controller the preferences of FILE or the defaults make, the Null Driver unless they name
// another) until SIGTERM or SIGINT. Port 0 takes a free port; the port served is printed on the
// first line of the standard output ("ctrlserve: port N"), so that a script can connect to it.
// Exit status 1 on a usage error or when the server cannot listen.
#include "control/controller_factory.h"
#include "control/controller_use.h"
#include "platform/clock.h"
#include "platform/sockets.h"
#include "remote/ctrl_server.h"
#include "tools/common/tool_prefs.h"

#include <atomic>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr long kHighestPort = 65535;

// A signal that comes before the server is published is kept here, and main asks the stop once it is.
std::atomic<bool> g_stop_signalled{false};

void stopServer(int) {
    g_stop_signalled = true;
    if (CtrlServer* server = g_command_server.load()) {
        server->requestStop();
    }
}

// Before anything that may wait (the preferences' read, the controller's start, the server's), so that
// SIGTERM always ends the program through the server's end. The calls a signal breaks off are taken up
// again: a read of the preferences ended by it would leave them unread and the program without a server.
void catchStopSignals() {
    struct sigaction action {};
    action.sa_handler = stopServer;
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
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
    catchStopSignals();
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
    if (g_stop_signalled) {
        server.requestStop();
    }
    printf("ctrlserve: port %d\n", server.boundPort());
    fflush(stdout);
    server.run();
    g_command_server = nullptr;
    replaceController(nullptr);
    return 0;
}
