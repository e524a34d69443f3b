// The HTTP client against replies that are too large, broken or too slow: each is a failure that the
// caller sees (no buffer, status 408 or 502), never a shorter or framed body taken as success.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "persistence/minihttp.h"
#include "tests/persistence/http_peer_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

// Short enough to end well within the 5 s that the peer holds a stalled reply, long enough for a busy
// machine to start answering.
constexpr int kShortTimeoutMs = 2000;
constexpr int kDefaultTimeoutMs = 30000;

struct Outcome {
    bool gotBuffer = false;
    std::string body;
    int status = 0;
    std::string messages;
    double seconds = 0;
};

class MiniHttpPeerBase : public testsupport::HttpPeerFixture {
  protected:
    void TearDown() override {
        minihttp::set_timeout(kDefaultTimeoutMs);
        HttpPeerFixture::TearDown();
    }

    Outcome get(const std::string& path) {
        minihttp client((base_ + path).c_str());
        char* buffer = nullptr;
        int length = -1;
        testing::internal::CaptureStderr();
        auto start = std::chrono::steady_clock::now();
        client.read_reply(&buffer, &length, minihttp::method_get);
        Outcome outcome;
        outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        outcome.messages = testing::internal::GetCapturedStderr();
        outcome.status = client.status;
        outcome.gotBuffer = buffer != nullptr;
        if (buffer) {
            outcome.body.assign(buffer, size_t(length));
            EXPECT_EQ(buffer[length], '\0');
            free(buffer);
        } else {
            EXPECT_EQ(length, -1) << "a failed read leaves the length alone";
        }
        return outcome;
    }

    void expectRefused(const std::string& path, int status, const std::string& reason) {
        Outcome outcome = get(path);
        EXPECT_FALSE(outcome.gotBuffer) << path;
        EXPECT_EQ(outcome.status, status) << path;
        EXPECT_EQ(outcome.messages, "HTTP reply refused: " + reason + "\n") << path;
    }
};

class MiniHttpLimitPeer : public MiniHttpPeerBase {};
class MiniHttpTimeoutPeer : public MiniHttpPeerBase {
  protected:
    void SetUp() override {
        MiniHttpPeerBase::SetUp();
        minihttp::set_timeout(kShortTimeoutMs);
    }
};

TEST_F(MiniHttpLimitPeer, BodiesBeyondTheLimitAndBrokenFramingAreRefused) {
    const std::string over = std::to_string(minihttp::reply_limit + 1);
    const std::string limitText = "a body larger than " + std::to_string(minihttp::reply_limit) + " bytes";
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {
        {"/long?bytes=" + over, limitText},
        {"/long?bytes=2362232012", limitText},  // 2.2 GiB: past what an int counts
        {"/gzip?bytes=" + over, limitText},     // a small reply that inflates past the limit
        {"/gzip-corrupt", "the gzip data is corrupt"},
        {"/bad-chunk", "chunk size 'zz'"},
    };
    for (const auto& c : cases) {
        expectRefused(c.path, 502, c.reason);
    }
}

TEST_F(MiniHttpLimitPeer, GzipAndChunkedBodiesArriveDecoded) {
    Outcome inflated = get("/gzip?bytes=100000");
    EXPECT_EQ(inflated.status, 200);
    EXPECT_EQ(inflated.body, std::string(100000, '\0'));

    Outcome chunked = get("/chunked");
    EXPECT_EQ(chunked.status, 200);
    EXPECT_EQ(chunked.body, "hello, world");
    EXPECT_EQ(chunked.messages, "");
}

TEST_F(MiniHttpTimeoutPeer, SilenceAndShortBodiesEndTheExchangeAsFailures) {
    const struct {
        const char* path;
        int status;
        const char* reason;
    } cases[] = {
        {"/stall", 408, "no answer within the time-out"},
        {"/short", 408, "no answer within the time-out"},  // keeps the connection open
        {"/short?close=1", 502, "the body ended 90 bytes short"},
    };
    for (const auto& c : cases) {
        Outcome outcome = get(c.path);
        EXPECT_FALSE(outcome.gotBuffer) << c.path;
        EXPECT_EQ(outcome.status, c.status) << c.path;
        EXPECT_EQ(outcome.messages, std::string("HTTP reply refused: ") + c.reason + "\n") << c.path;
        EXPECT_LT(outcome.seconds, 4.5) << c.path << ": the peer holds it for 5 s";
    }
}

TEST_F(MiniHttpTimeoutPeer, DownloadOfABodyCutShortLeavesNoFile) {
    testsupport::TempDir dir;
    minihttp client((base_ + "/short?close=1").c_str());
    testing::internal::CaptureStderr();
    EXPECT_EQ(client.download(dir.file("reply.txt").c_str(), minihttp::method_get), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(client.status, 502);
    EXPECT_EQ(testsupport::readFile(dir.file("reply.txt")), "");
    EXPECT_NE(access(dir.file("reply.txt").c_str(), F_OK), 0);
}

}  // namespace
