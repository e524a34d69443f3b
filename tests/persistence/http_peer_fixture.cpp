#include "tests/persistence/http_peer_fixture.h"

namespace testsupport {

void HttpPeerFixture::SetUp() {
    // Its own end only clears up after a crashed test: it comes no sooner than ctest ends a test, since
    // a loaded machine runs the large bodies' tests for over a minute.
    peer_ = std::make_unique<PythonPeer>("tests/persistence/http_peer.py", std::vector<std::string>{"120"});
    ASSERT_FALSE(peer_->port().empty()) << "the peer did not start";
    base_ = "http://127.0.0.1:" + peer_->port();
}

void HttpPeerFixture::TearDown() {
    peer_.reset();
}

}  // namespace testsupport
