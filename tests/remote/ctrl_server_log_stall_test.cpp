// The command server beside a request log that takes no writes for a while or for good (a stalled
// network disk, a full pipe, a pipe nobody opens yet, a full disk; here FIFOs whose readers the test
// opens, leaves unread and closes, a file that may not grow, /dev/full, calls on a file held until the test
// lets them go): the server starts, serves and ends while the log hangs, and every line is logged whole or
// counted, in the log once it takes writes again or on the program log when it closes first.
#include "remote/ctrl_request_log.h"
#include "tests/remote/remote_job_fixture.h"
#include "tests/support/control/allocation_counter.h"
#include "tests/support/control/scoped_log.h"
#include "tests/support/temp_dir.h"
#include "tests/support/watchdog.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using ctrltest::TestClient;

constexpr char kDroppedCountEnd[] = " request lines dropped: the log did not take writes\n";
constexpr char kHeldCountEnd[] = " request lines were in a write the log file still held at its close\n";
// Where a file that fills cuts the line that reaches its limit: bytes past its size when the limit is set.
constexpr off_t kCutAfter = 5;
constexpr int kLogPollMs = 100;
constexpr int kMostLogReads = 100000;
// Lines past the bound: more than one chunk the writer holds, so that a bound that left it out shows.
constexpr size_t kSpareLines = 10;
// What the server logs beside a flood of one client's commands, when that client logs in and quits and
// another logs in and stops the machine: the main loop's start (an empty line first) and end, two
// connections, two logins, the quit, its close and the stop.
constexpr size_t kServerLinesBesideTheFlood = 10;
// Its lines when one client logs in and quits: the main loop's start and end, the connection, the login,
// the quit and the close.
constexpr size_t kServerLinesOfOneQuit = 7;

// What the reader took of the log, and whether the log's writer had closed it by then.
struct LogRead {
    std::string text;
    bool closed = false;
};

std::string droppedCount(size_t count) {
    return std::to_string(count) + kDroppedCountEnd;
}

std::string heldCount(size_t count) {
    return std::to_string(count) + kHeldCountEnd;
}

// Where the log's count of dropped lines begins; npos when it has none.
size_t droppedCountAt(const std::string& text) {
    const size_t end = text.find(kDroppedCountEnd);
    return end == std::string::npos || end == 0 ? std::string::npos
                                                : text.find_last_not_of("0123456789", end - 1) + 1;
}

size_t lineCount(const std::string& text) {
    return size_t(std::count(text.begin(), text.end(), '\n'));
}

// Reads a FIFO opened without waiting until its writer closes it or, when until is given, the text holds
// it; what was read by the watchdog.
LogRead readLog(int reader, const std::string& until = "") {
    LogRead read;
    const testsupport::Stopwatch watch;
    for (int i = 0; i < kMostLogReads && watch.seconds() < testsupport::kWatchdogSeconds; ++i) {
        pollfd ready{reader, POLLIN, 0};
        poll(&ready, 1, kLogPollMs);
        char chunk[65536];
        const ssize_t n = ::read(reader, chunk, sizeof chunk);
        read.closed = n == 0;
        const size_t newFrom = read.text.size() - std::min(read.text.size(), until.size());
        read.text.append(chunk, size_t(std::max<ssize_t>(n, 0)));
        if (read.closed || (!until.empty() && read.text.find(until, newFrom) != std::string::npos)) {
            break;
        }
    }
    return read;
}

std::vector<std::string> numberedLines(const std::string& word, int count) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) {
        lines.push_back("0 CMD: " + word + std::to_string(i) + "\n");
    }
    return lines;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
    }
    return text;
}

const std::vector<std::string> kLinesBefore = numberedLines("before", 3);
const std::vector<std::string> kLinesRefused = numberedLines("refused", 5);
const std::vector<std::string> kLinesAfter = numberedLines("after", 3);

// Lines logged while the file takes writes, then while refuse() has it refuse them, then once
// takeAgain() has it take them again; what read() finds in it once the log has closed.
std::string logAroundARefusal(const std::string& path, const std::function<void()>& refuse,
                              const std::function<void()>& takeAgain,
                              const std::function<std::string()>& read) {
    auto log = std::make_unique<CtrlRequestLog>(path);
    const auto writeEach = [&log](const std::vector<std::string>& lines) {
        for (const std::string& line : lines) {
            log->write(line);
        }
        log->waitUntilIdle();
    };
    writeEach(kLinesBefore);
    refuse();
    writeEach(kLinesRefused);
    takeAgain();
    writeEach(kLinesAfter);
    log.reset();
    return read();
}

// A file that may grow no further than the test says, as on a disk that fills: the write that reaches
// the limit is cut short, the next ones are refused (EFBIG; SIGXFSZ ignored meanwhile).
class FileSizeLimit {
  public:
    FileSizeLimit() {
        getrlimit(RLIMIT_FSIZE, &unlimited_);
        previousSignal_ = signal(SIGXFSZ, SIG_IGN);
    }
    ~FileSizeLimit() {
        lift();
        signal(SIGXFSZ, previousSignal_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    void set(off_t bytes) {
        rlimit limited = unlimited_;
        limited.rlim_cur = rlim_t(bytes);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    }
    void lift() { setrlimit(RLIMIT_FSIZE, &unlimited_); }

  private:
    rlimit unlimited_{};
    sighandler_t previousSignal_ = SIG_DFL;
};

off_t fileSize(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? status.st_size : -1;
}

// The log file's calls as a stalled network disk makes them: the first call of the kind named is held,
// once begun, until letGo(); the others, and it then, are the system's.
class HeldFileCalls : public CtrlRequestLog::FileCalls {
  public:
    enum class Call { open, fstat, write, close };

    explicit HeldFileCalls(Call held) : held_(held) {}

    int open(const char* path, int flags, mode_t mode) override {
        hold(Call::open);
        return FileCalls::open(path, flags, mode);
    }
    int fstat(int fd, struct stat* status) override {
        hold(Call::fstat);
        return FileCalls::fstat(fd, status);
    }
    ssize_t write(int fd, const void* data, size_t size) override {
        hold(Call::write);
        return FileCalls::write(fd, data, size);
    }
    int close(int fd) override {
        hold(Call::close);
        const int result = FileCalls::close(fd);
        const std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
        changed_.notify_all();
        return result;
    }

    // False when the watchdog ran out first.
    bool waitUntilHeld() { return waitFor(holding_); }
    bool waitUntilClosed() { return waitFor(closed_); }
    void letGo() {
        const std::lock_guard<std::mutex> lock(mutex_);
        letGo_ = true;
        changed_.notify_all();
    }

  private:
    void hold(Call call) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (call == held_ && !letGo_) {
            holding_ = true;
            changed_.notify_all();
            changed_.wait(lock, [this] { return letGo_; });
        }
    }
    bool waitFor(const bool& mark) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(testsupport::kWatchdogSeconds),
                                 [&mark] { return mark; });
    }

    const Call held_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool holding_ = false;
    bool letGo_ = false;
    bool closed_ = false;
};

class CtrlServerLogStall : public ctrltest::RemoteJobTest {
  protected:
    void SetUp() override {
        ASSERT_EQ(mkfifo(logPath_.c_str(), 0600), 0);
        prefs_->server_log_requests = true;
        strcpy(prefs_->server_logfile, logPath_.c_str());
    }
    ~CtrlServerLogStall() override {
        stopServer();  // while the program log is still the test's
        close(reader_);
    }

    // Opens the log's FIFO for reading without waiting for a writer, so that the log's open finds it.
    void openReader() {
        reader_ = open(logPath_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader_, 0);
    }

    // Fills the FIFO's pipe with whole pages of lines, so that the log's first write finds no room; the
    // text it wrote.
    std::string fillPipe() const {
        const int writer = open(logPath_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        const std::string page = std::string(PIPE_BUF - 1, '#') + "\n";
        std::string filled;
        while (::write(writer, page.data(), page.size()) == ssize_t(page.size())) {
            filled += page;
        }
        close(writer);
        return filled;
    }

    // How many lines of lineBytes each take the log past its bound however its writer took them: the
    // pipe, the bound behind it, and lines to spare.
    size_t linesPastTheBound(size_t lineBytes) const {
        const size_t pipe = size_t(fcntl(reader_, F_GETPIPE_SZ));
        return (pipe + CtrlRequestLog::kMaxWaiting) / lineBytes + kSpareLines;
    }

    testsupport::TempDir dir_;
    const std::string logPath_ = dir_.file("server.log");
    int reader_ = -1;
    testsupport::ScopedLog programLog_;
};

// One client's flood of getStatus takes the log past its bound while nothing reads it. Another client
// still logs in and has its emergencyStop answered, and the server's end leaves the log's writer with the
// log still hanging: what the log did not take by then is counted on the program log, none of it lost.
TEST_F(CtrlServerLogStall, AClientAndTheServersEndAreServedWhileTheLogTakesNoWrites) {
    openReader();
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
    const LogRead logged = readLog(reader_);  // so a server held by the log ends too
    stopping.get();
    EXPECT_TRUE(logged.closed);
    ASSERT_FALSE(logged.text.empty());
    EXPECT_EQ(logged.text.back(), '\n') << "the log ends in a cut line";
    EXPECT_EQ(programLog_.text(), droppedCount(flood + kServerLinesBesideTheFlood - lineCount(logged.text)));
}

// The log itself, its writer held from its first write: lines past the bound are dropped, not waited
// for, and the bound holds the lines the writer holds too; once the log flows again their count comes
// in their place, after the lines taken before them and before the next line.
TEST_F(CtrlServerLogStall, DroppedLinesAreCountedInTheirPlaceOnceTheLogFlows) {
    openReader();
    const std::string filler = fillPipe();
    const std::string padding(1000, '.');
    constexpr size_t kFirstNumber = 100000;  // so that every line is as long
    const size_t lineBytes = std::to_string(kFirstNumber).size() + padding.size() + 1;
    const size_t bound = CtrlRequestLog::kMaxWaiting / lineBytes;
    const size_t count = bound + kSpareLines;
    auto log = std::make_unique<CtrlRequestLog>(logPath_);
    std::string written;
    auto writing = std::async(std::launch::async, [&] {
        for (size_t i = 0; i < count; ++i) {
            const std::string line = std::to_string(kFirstNumber + i) + padding + "\n";
            log->write(line);
            written += line;
        }
    });
    EXPECT_TRUE(writing.wait_for(std::chrono::seconds(testsupport::kWatchdogSeconds)) ==
                std::future_status::ready)
        << "a line waited for the log";
    const LogRead flowing = readLog(reader_, kDroppedCountEnd);  // so lines held by the log are written too
    writing.get();
    log->write("one more line\n");
    log.reset();
    const LogRead rest = readLog(reader_);
    ASSERT_TRUE(rest.closed);
    const std::string text = flowing.text + rest.text;
    ASSERT_EQ(text.compare(0, filler.size(), filler), 0);
    const std::string logged = text.substr(filler.size());
    const size_t countAt = droppedCountAt(logged);
    ASSERT_NE(countAt, std::string::npos);
    EXPECT_EQ(countAt, bound * lineBytes) << "the lines taken are not those the bound holds";
    EXPECT_EQ(logged.compare(0, countAt, written, 0, countAt), 0) << "not the first lines written, whole";
    EXPECT_EQ(logged.substr(countAt), droppedCount(count - bound) + "one more line\n");
}

// A log collector that starts later: a FIFO nobody opens holds the log's open for good, and neither the
// server's start nor its end; the lines the log never took are counted on the program log.
TEST_F(CtrlServerLogStall, AFifoNobodyOpensHoldsNeitherTheServersStartNorItsEnd) {
    auto quitting = std::async(std::launch::async, [this] { return client().ask("quit"); });
    if (quitting.wait_for(std::chrono::seconds(1)) != std::future_status::ready) {
        ADD_FAILURE() << "the log's open held the server's start";
        openReader();  // so that it starts
    }
    EXPECT_EQ(quitting.get(), "OK: ByeBye");
    EXPECT_EQ(client().readUntilClosed(), 0);  // the close is logged before the socket closes

    auto stopping = std::async(std::launch::async, [this] { stopServer(); });
    EXPECT_TRUE(stopping.wait_for(std::chrono::seconds(3)) == std::future_status::ready)
        << "the server's end waited for the log";
    if (reader_ < 0) {
        openReader();  // the writer left alone opens it, and then writes nothing
    }
    const LogRead logged = readLog(reader_);
    stopping.get();
    EXPECT_EQ(logged.text, "");
    EXPECT_EQ(programLog_.text(), droppedCount(kServerLinesOfOneQuit));
}

// A pipe whose reader left refuses every write (EPIPE) until a new reader comes: the lines it refused
// meanwhile are counted in their place.
TEST_F(CtrlServerLogStall, LinesAPipeRefusedAreCountedOnceANewReaderComes) {
    openReader();
    const std::string text = logAroundARefusal(
        logPath_,
        [this] {
            close(reader_);
            reader_ = -1;
        },
        [this] { openReader(); }, [this] { return readLog(reader_).text; });
    EXPECT_EQ(text, joined(kLinesBefore) + droppedCount(kLinesRefused.size()) + joined(kLinesAfter));
    EXPECT_EQ(programLog_.text(), "");
}

// A file that fills cuts the line that reaches the limit and refuses the next ones: once it takes writes
// again, the rest of the cut line comes first, then the count of the others.
TEST_F(CtrlServerLogStall, ALineAFullFileCutIsEndedFirstOnceItTakesWritesAgain) {
    const std::string path = dir_.file("limited.log");
    FileSizeLimit limit;
    const std::string text = logAroundARefusal(
        path, [&] { limit.set(fileSize(path) + kCutAfter); }, [&] { limit.lift(); },
        [&] { return testsupport::readFile(path); });
    EXPECT_EQ(text, joined(kLinesBefore) + kLinesRefused[0] + droppedCount(kLinesRefused.size() - 1) +
                        joined(kLinesAfter));
    EXPECT_EQ(programLog_.text(), "");
}

// A log that never takes a write (/dev/full): every line is counted on the program log when it closes.
TEST_F(CtrlServerLogStall, LinesALogNeverTookAreCountedOnTheProgramLogAtItsClose) {
    auto log = std::make_unique<CtrlRequestLog>("/dev/full");
    for (const std::string& line : kLinesRefused) {
        log->write(line);
    }
    log.reset();
    EXPECT_EQ(programLog_.text(), droppedCount(kLinesRefused.size()));
}

// A file that stays full through the close: the lines it refused are counted on the program log, the one
// it cut among them, and no line is glued to the cut one.
TEST_F(CtrlServerLogStall, LinesAFileFullThroughTheCloseRefusedAreCountedTheCutOneAmongThem) {
    const std::string path = dir_.file("full.log");
    // The limit binds the program log too: the log holds a longer line of an earlier run.
    const std::string earlier = std::string(PIPE_BUF, '#') + "\n";
    testsupport::writeFile(path, earlier);
    FileSizeLimit limit;
    const std::string text = logAroundARefusal(
        path, [&] { limit.set(fileSize(path) + kCutAfter); }, [] {},
        [&] { return testsupport::readFile(path); });
    EXPECT_EQ(text, earlier + joined(kLinesBefore) + kLinesRefused[0].substr(0, kCutAfter));
    EXPECT_EQ(programLog_.text(), droppedCount(kLinesRefused.size() + kLinesAfter.size()));
}

// A log on a stalled network disk, held in each call its writer makes on the file in turn: the log's
// close leaves the writer after its wait and counts on the program log the lines it did not write, those
// of the write the file holds apart, as the file may yet take them (here it does once it lets go).
TEST_F(CtrlServerLogStall, ACloseLeavesAWriterTheFileHoldsInAnyCallAndCountsWhatItDidNotWrite) {
    using Call = HeldFileCalls::Call;
    const std::string first = joined(kLinesBefore);
    const std::string second = joined(kLinesAfter);
    const size_t all = kLinesBefore.size() + kLinesAfter.size();
    const struct {
        Call held;
        std::string file;
        std::string programLog;
    } cases[] = {
        {Call::open, "", droppedCount(all)},
        {Call::fstat, "", droppedCount(all)},
        {Call::write, first, droppedCount(kLinesAfter.size()) + heldCount(kLinesBefore.size())},
        {Call::close, first + second, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.held));
        const std::string path = dir_.file("held" + std::to_string(int(c.held)) + ".log");
        const size_t logFrom = programLog_.text().size();
        auto calls = std::make_shared<HeldFileCalls>(c.held);
        auto log = std::make_unique<CtrlRequestLog>(path, calls);
        log->write(first);
        if (c.held != Call::close) {  // the writer closes the file only once the log closes
            EXPECT_TRUE(calls->waitUntilHeld());
        }
        log->write(second);
        auto closing = std::async(std::launch::async, [&log] { log.reset(); });
        EXPECT_TRUE(closing.wait_for(std::chrono::seconds(5)) == std::future_status::ready)
            << "the log's close waited for the call the file held";
        calls->letGo();
        closing.get();
        EXPECT_TRUE(calls->waitUntilClosed());
        EXPECT_EQ(testsupport::readFile(path), c.file);
        EXPECT_EQ(programLog_.text().substr(logFrom), c.programLog);
    }
}

// A log its file holds for good, its writer held in a write and its lines up to the bound waiting behind
// it: its close leaves the writer alone with that write, and lets go of the lines that waited, so that
// logs left this way (a server restarted on a stalled disk, again and again) keep a few kilobytes each,
// not the megabytes their bound allows.
TEST_F(CtrlServerLogStall, ALogLeftToItsWriterKeepsNotTheLinesThatWaited) {
    constexpr int64_t kKeptByALeftLog = 4 * PIPE_BUF;  // the writer's state and its held chunk, with room
    const std::string line = std::string(1000, '.') + "\n";
    auto calls = std::make_shared<HeldFileCalls>(HeldFileCalls::Call::write);
    const int64_t before = testsupport::heapBytesInUse();
    {
        CtrlRequestLog log(dir_.file("held.log"), calls);
        log.write(line);
        ASSERT_TRUE(calls->waitUntilHeld());
        for (size_t i = 0; i < CtrlRequestLog::kMaxWaiting / line.size(); ++i) {
            log.write(line);
        }
    }
    EXPECT_LT(testsupport::heapBytesInUse() - before, kKeptByALeftLog) << "the abandoned log keeps its lines";
    calls->letGo();
    EXPECT_TRUE(calls->waitUntilClosed());
}

}  // namespace
