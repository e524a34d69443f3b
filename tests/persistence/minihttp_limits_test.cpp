// The HTTP client against replies that are too large, broken, silent or too slow: each is a failure
// that the caller sees (no buffer, status 408 or 502), never a shorter or framed body taken as success.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "persistence/minihttp.h"
#include "persistence/minihttp_rate_floor.h"
#include "tests/persistence/http_peer_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/watchdog.h"

namespace {

// Long enough for a busy machine to start answering. The peer holds a stalled reply until the client
// closes, so a failure for the time-out shows the time-out ended the exchange.
constexpr int kShortTimeoutMs = 2000;
constexpr int kDefaultTimeoutMs = 30000;
// The rate window of the program, and the one the peer tests stand in with: long enough for a busy
// machine to keep a 2 KiB/s sender above the floor, short enough for the suite.
constexpr int kDefaultRateWindowMs = 30000;
constexpr int kShortRateWindowMs = 2000;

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
        const testsupport::Stopwatch watch;
        client.read_reply(&buffer, &length, minihttp::method_get);
        Outcome outcome;
        outcome.seconds = watch.seconds();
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
class MiniHttpRatePeer : public MiniHttpPeerBase {
  protected:
    void SetUp() override {
        MiniHttpPeerBase::SetUp();
        minihttp::set_rate_window(kShortRateWindowMs);
    }
    void TearDown() override {
        minihttp::set_rate_window(kDefaultRateWindowMs);
        MiniHttpPeerBase::TearDown();
    }
};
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
        EXPECT_LT(outcome.seconds, testsupport::kWatchdogSeconds) << c.path;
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

// The seconds at which a transfer fails the rate floor of the program's window, or -1 when it lasts
// duration_s: opening bytes at once, then piece bytes every pause_s; in simulated time.
double failureTime(size_t opening, size_t piece, double pause_s, double duration_s) {
    const int64_t pause_ns = std::llround(pause_s * 1e9);
    minihttp_rate_floor floor(kDefaultRateWindowMs, 0);
    floor.moved(opening, 0);
    for (int64_t now_ns = pause_ns; now_ns <= std::llround(duration_s * 1e9); now_ns += pause_ns) {
        if (!floor.moved(piece, now_ns)) {
            return double(now_ns) / 1e9;
        }
    }
    return -1;
}

TEST(MiniHttpRateFloor, TransfersBelowOneKibPerSecondForAWindowFail) {
    const struct {
        size_t opening, piece;
        double pause_s, duration_s, fails_at;
    } cases[] = {
        {0, 1, 0.2, 20000, 30},  // a 100,000-byte trickle, which would take 20,000 s
        {0, 1000, 1, 100, 30},
        {1 << 20, 1, 0.2, 20000, 30},  // a fast start does not carry a trickle past the window
        // 2 KiB/s, and bursts after pauses just below the silence time-out, keep above the floor.
        {0, 205, 0.1, 40, -1},
        {0, 40000, 29, 300, -1},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(failureTime(c.opening, c.piece, c.pause_s, c.duration_s), c.fails_at)
            << c.piece << " bytes every " << c.pause_s << " s";
    }
}

// The peer stands in with a window of 2 s for the program's 30 s; the rates are the program's.
TEST_F(MiniHttpRatePeer, TrickledRepliesFailSoonAfterTheWindow) {
    const std::string reason = "a transfer slower than 1024 bytes/s for 2 s";
    for (const char* path : {"/trickle?bytes=100000&every=0.2", "/trickle-head?every=0.2"}) {
        Outcome outcome = get(path);
        EXPECT_FALSE(outcome.gotBuffer) << path;
        EXPECT_EQ(outcome.status, 408) << path;
        EXPECT_EQ(outcome.messages, "HTTP reply refused: " + reason + "\n") << path;
        EXPECT_LT(outcome.seconds, testsupport::kWatchdogSeconds) << path;
    }

    testsupport::TempDir dir;
    minihttp client((base_ + "/trickle?bytes=100000&every=0.2").c_str());
    testing::internal::CaptureStderr();
    EXPECT_EQ(client.download(dir.file("reply.txt").c_str(), minihttp::method_get), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "HTTP reply refused: " + reason + "\n");
    EXPECT_EQ(client.status, 408);
    EXPECT_NE(access(dir.file("reply.txt").c_str(), F_OK), 0) << "no half-written file";
}

TEST_F(MiniHttpRatePeer, ASlowButRealReplyArrivesWhole) {
    // 2 KiB/s for 4/3 of the window, as 40 s are of 30 s.
    Outcome outcome = get("/paced?rate=2048&seconds=2.7");
    EXPECT_EQ(outcome.status, 200);
    EXPECT_EQ(outcome.messages, "");
    ASSERT_EQ(outcome.body.size(), size_t(2048 * 2.7));
    for (size_t i = 0; i < outcome.body.size(); ++i) {
        ASSERT_EQ(uint8_t(outcome.body[i]), i % 251) << i;
    }
}

}  // namespace
