// The command server on 127.0.0.1 with a free port, its loop on a thread of its own, for one test.
// It reads the preferences in currentPrefs() when it is made; it stops and is deleted with the runner.
#pragma once

#include "remote/ctrl_server.h"

#include <thread>

namespace ctrltest {

class ServerRunner {
  public:
    ServerRunner() : server_(0, "127.0.0.1"), thread_([this] { server_.run(); }) {}
    ~ServerRunner() {
        server_.requestStop();
        thread_.join();
    }
    ServerRunner(const ServerRunner&) = delete;
    ServerRunner& operator=(const ServerRunner&) = delete;

    int port() const { return server_.boundPort(); }
    // The server, for a test that makes it the program's g_command_server.
    CtrlServer& server() { return server_; }

  private:
    CtrlServer server_;
    std::thread thread_;
};

}  // namespace ctrltest
