#include "tests/persistence/http_peer_fixture.h"

namespace testsupport {

void HttpPeerFixture::SetUp() {
    peer_ = std::make_unique<PythonPeer>("tests/persistence/http_peer.py", std::vector<std::string>{"60"});
    ASSERT_FALSE(peer_->port().empty()) << "the peer did not start";
    base_ = "http://127.0.0.1:" + peer_->port();
}

void HttpPeerFixture::TearDown() {
    peer_.reset();
}

}  // namespace testsupport
