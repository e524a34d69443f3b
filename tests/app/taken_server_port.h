// The command server's port, configured and already taken by another server: the program's server
// thread cannot listen on it.
#pragma once

#include "remote/ctrl_server.h"
#include "tests/support/python_peer.h"
#include "tests/support/temp_dir.h"

#include <string>

namespace qortest {

struct TakenServerPort {
    const int port = testsupport::closedPort();
    const testsupport::ScopedEnv setting{"QORCONTROL_SERVER_PORT", std::to_string(port)};
    const CtrlServer other{port};
};

}  // namespace qortest
