// The python HTTP peer that the minihttp and storable HTTP tests talk to over loopback.
#pragma once

#include <sys/types.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_dir.h"

namespace testsupport {

// The python peer of tests/persistence/http_peer.py on 127.0.0.1, started for each test and ended when
// the test ends (it also ends by itself after a minute).
class HttpPeerFixture : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    std::string base_;  // "http://127.0.0.1:PORT", no trailing slash

  private:
    // The peer is reached directly, whatever proxy the environment names.
    ScopedEnv noLowerProxy_{"http_proxy", std::nullopt};
    ScopedEnv noUpperProxy_{"HTTP_PROXY", std::nullopt};
    ScopedEnv noProxyList_{"no_proxy", std::nullopt};
    pid_t peer_ = -1;
};

// A port on 127.0.0.1 that nobody listens on (it was free a moment ago).
int closedPort();

}  // namespace testsupport
