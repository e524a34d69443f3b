// The command server beside a request log that takes no more writes (a stalled network disk, a full
// pipe; here a FIFO whose reader reads only when the test says): the clients are served and the server
// ends while the log hangs, and the lines the log could not take are counted in it once it flows again.
#include "remote/ctrl_request_log.h"
#include "tests/remote/remote_job_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/watchdog.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <thread>

namespace {

using ctrltest::TestClient;

constexpr char kDroppedCountEnd[] = " request lines dropped: the log did not take writes\n";
constexpr int kLogPollMs = 100;
constexpr int kMostLogReads = 100000;

// What the reader took of the log, and whether the log's writer had closed it by then.
struct LogRead {
    std::string text;
    bool closed = false;
};

// Where the log's count of dropped lines begins; npos when it has none.
size_t droppedCountAt(const std::string& text) {
    const size_t end = text.find(kDroppedCountEnd);
    return end == std::string::npos || end == 0 ? std::string::npos
                                                : text.find_last_not_of("0123456789", end - 1) + 1;
}

class CtrlServerLogStall : public ctrltest::RemoteJobTest {
  protected:
    void SetUp() override {
        ASSERT_EQ(mkfifo(logPath_.c_str(), 0600), 0);
        reader_ = open(logPath_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);  // the log's open finds it
        ASSERT_GE(reader_, 0);
        prefs_->server_log_requests = true;
        strcpy(prefs_->server_logfile, logPath_.c_str());
    }
    ~CtrlServerLogStall() override { close(reader_); }

    // How many lines of lineBytes each take the log past its bound however its writer took them: the
    // pipe, the chunk its write then hangs in (the bound and a line at most), the bound waiting behind
    // that, and lines to spare.
    size_t linesPastTheBound(size_t lineBytes) const {
        const size_t pipe = size_t(fcntl(reader_, F_GETPIPE_SZ));
        return (pipe + 2 * CtrlRequestLog::kMaxWaiting) / lineBytes + 3;
    }

    // Reads the log until its writer closes it or, when until is given, the text holds it; what was
    // read by the watchdog.
    LogRead readLog(const std::string& until = "") const {
        LogRead read;
        const testsupport::Stopwatch watch;
        for (int i = 0; i < kMostLogReads && watch.seconds() < testsupport::kWatchdogSeconds; ++i) {
            pollfd ready{reader_, POLLIN, 0};
            poll(&ready, 1, kLogPollMs);
            char chunk[65536];
            const ssize_t n = ::read(reader_, chunk, sizeof chunk);
            read.closed = n == 0;
            const size_t newFrom = read.text.size() - std::min(read.text.size(), until.size());
            read.text.append(chunk, size_t(std::max<ssize_t>(n, 0)));
            if (read.closed || (!until.empty() && read.text.find(until, newFrom) != std::string::npos)) {
                break;
            }
        }
        return read;
    }

    testsupport::TempDir dir_;
    const std::string logPath_ = dir_.file("server.log");
    int reader_ = -1;
};

// One client's flood of getStatus takes the log past its bound while nothing reads it. Another client
// still logs in and has its emergencyStop answered, and the server's end lets the log's writer go with
// the log still hanging; that writer finishes alone once the log flows, the count last.
TEST_F(CtrlServerLogStall, AClientAndTheServersEndAreServedWhileTheLogTakesNoWrites) {
    const size_t flood = linesPastTheBound(strlen("0 CMD: getStatus\n"));
    std::string lines;
    for (size_t i = 0; i < flood; ++i) {
        lines += "getStatus\r\n";
    }
    lines += "quit\r\n";  // its connection closes once every line before it is served
    TestClient& flooding = client();
    std::thread sender([&] { flooding.send(lines); });
    EXPECT_GT(flooding.readUntilClosed(), 0) << "the flood's replies stopped";
    sender.join();

    const testsupport::Stopwatch served;
    TestClient other(server().boundPort());
    other.welcome();
    EXPECT_EQ(other.ask("USER user1 secret1"), "OK: Welcome");
    EXPECT_EQ(other.ask("emergencyStop"), "OK: Stop");
    EXPECT_LT(served.seconds(), 1);

    auto stopping = std::async(std::launch::async, [this] { stopServer(); });
    EXPECT_TRUE(stopping.wait_for(std::chrono::seconds(3)) == std::future_status::ready)
        << "the server's end waited for the log";
    EXPECT_EQ(other.readUntilClosed(), 0);
    const LogRead rest = readLog();  // so a server held by the log ends too
    stopping.get();
    EXPECT_TRUE(rest.closed);
    const size_t countAt = droppedCountAt(rest.text);
    ASSERT_NE(countAt, std::string::npos);
    EXPECT_EQ(rest.text.find('\n', countAt), rest.text.size() - 1) << "the count is the last line";
}

// The log itself, past its bound: lines are dropped, not waited for; once the log flows again their
// count comes in their place, after the lines taken before them and before the next line.
TEST_F(CtrlServerLogStall, DroppedLinesAreCountedInTheirPlaceOnceTheLogFlows) {
    const std::string padding(1000, '.');
    auto log = std::make_unique<CtrlRequestLog>(logPath_);
    ASSERT_TRUE(log->isOpen());
    const size_t count = linesPastTheBound(padding.size() + 1);
    std::string written;
    auto writing = std::async(std::launch::async, [&] {
        for (size_t i = 0; i < count; ++i) {
            const std::string line = std::to_string(i) + padding + "\n";
            log->write(line);
            written += line;
        }
    });
    EXPECT_TRUE(writing.wait_for(std::chrono::seconds(testsupport::kWatchdogSeconds)) ==
                std::future_status::ready)
        << "a line waited for the log";
    const LogRead flowing = readLog(kDroppedCountEnd);  // so lines held by the log are written too
    writing.get();
    log->write("one more line\n");
    log.reset();
    const LogRead rest = readLog();
    ASSERT_TRUE(rest.closed);
    const std::string text = flowing.text + rest.text;
    const size_t countAt = droppedCountAt(text);
    ASSERT_NE(countAt, std::string::npos);
    EXPECT_EQ(text.compare(0, countAt, written, 0, countAt), 0) << "not the first lines written, whole";
    const auto logged = size_t(std::count(text.begin(), text.begin() + long(countAt), '\n'));
    EXPECT_EQ(text.substr(countAt), std::to_string(count - logged) + kDroppedCountEnd + "one more line\n");
}

}  // namespace
