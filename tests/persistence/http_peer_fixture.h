// The python HTTP peer that the minihttp and storable HTTP tests talk to over loopback.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/python_peer.h"

namespace testsupport {

// The python peer of tests/persistence/http_peer.py on 127.0.0.1, started for each test and ended when
// the test ends (it also ends by itself after two minutes).
class HttpPeerFixture : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    std::string base_;  // "http://127.0.0.1:PORT", no trailing slash

  private:
    std::unique_ptr<PythonPeer> peer_;
};

}  // namespace testsupport
