/*
 * Sets SIGPIPE to its default, ignores it twice and reads the disposition back, which must be
 * SIG_IGN.
 */
#include "platform/sockets.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

TEST(PlatformSockets, IgnoreSigpipeIsIdempotent) {
    struct sigaction old {};
    signal(SIGPIPE, SIG_DFL);
    platform::ignoreSigpipe();
    platform::ignoreSigpipe();
    sigaction(SIGPIPE, nullptr, &old);
    EXPECT_EQ(old.sa_handler, SIG_IGN);
}

}  // namespace
