// A python3 peer program on loopback for one test: started with its arguments, reached directly
// whatever proxy the environment names, and ended (SIGTERM, then waited for) with the object.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace testsupport {

class PythonPeer {
  public:
    // script: a path below the source tree. The peer prints the port it listens on as its first
    // output line once it accepts connections; port() is empty when none came within 10 s.
    PythonPeer(const std::string& script, const std::vector<std::string>& arguments);
    ~PythonPeer();
    PythonPeer(const PythonPeer&) = delete;
    PythonPeer& operator=(const PythonPeer&) = delete;

    const std::string& port() const { return port_; }

  private:
    ScopedEnv noLowerProxy_{"http_proxy", std::nullopt};
    ScopedEnv noUpperProxy_{"HTTP_PROXY", std::nullopt};
    ScopedEnv noProxyList_{"no_proxy", std::nullopt};
    pid_t pid_ = -1;
    std::string port_;
};

// A port on 127.0.0.1 that nobody listens on (it was free a moment ago), below the range the kernel
// picks outgoing connections' ports from.
int closedPort();

}  // namespace testsupport
