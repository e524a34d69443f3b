#include "remote/ctrl_request_log.h"

#include "platform/program_log.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <utility>

namespace {

constexpr char kDroppedNote[] = " request lines dropped: the log did not take writes\n";
// Lines the close neither saw written nor may count as lost: the file may still take them.
constexpr char kHeldNote[] = " request lines were in a write the log file still held at its close\n";

// Lines go to the file in chunks of at most this much (a longer line alone): a pipe takes such a write
// whole or not at all, so a line is never cut there.
constexpr size_t kChunkBytes = PIPE_BUF;

size_t lineEnds(const std::string& text, size_t from, size_t to) {
    return size_t(std::count(text.begin() + long(from), text.begin() + long(to), '\n'));
}

// What the log's close could not write, on the program log, in one write once the log has room: a
// standard error stream nobody reads holds the close no longer than its file does.
void reportUnwritten(size_t lost, size_t inHeldWrite) {
    std::string report;
    if (lost > 0) {
        report += std::to_string(lost) + kDroppedNote;
    }
    if (inHeldWrite > 0) {
        report += std::to_string(inHeldWrite) + kHeldNote;
    }
    if (!report.empty() && logHasRoom(fileno(g_log_file), int(CtrlRequestLog::kCloseWait.count()))) {
        fputs(report.c_str(), g_log_file);
        fflush(g_log_file);
    }
}

}  // namespace

// Text for the file and the request lines it stands for, so that a line the file refuses is counted
// however it was made.
struct CtrlRequestLog::Chunk {
    static Chunk droppedNote(size_t count) { return {std::to_string(count) + kDroppedNote, count, false}; }

    std::string text;    // whole lines, each ending in a line feed; or the rest of one the file cut
    size_t weight = 1;   // request lines each of its lines stands for: 1, or the count a note gives
    bool begun = false;  // its first line began in the file already
};

struct CtrlRequestLog::Shared {
    Shared(std::string file, int wakeEvent) : path(std::move(file)), wake(wakeEvent) {}
    ~Shared() { close(wake); }
    Shared(const Shared&) = delete;
    Shared& operator=(const Shared&) = delete;

    // Lines behind those waiting, in the last chunk while it has room.
    void append(const std::string& lines) {
        if (!waiting.empty() && waiting.back().weight == 1 &&
            waiting.back().text.size() + lines.size() <= kChunkBytes) {
            waiting.back().text += lines;
            unwrittenBytes += lines.size();
        } else {
            push(Chunk{lines});
        }
    }
    void push(Chunk chunk) {
        unwrittenBytes += chunk.text.size();
        waiting.push_back(std::move(chunk));
    }

    // Gives the writer kCloseWait to end, then leaves it: a writer in no call the file may hold stops at
    // its next step, one the file holds is left to it, with the file and this state. True once it ended.
    bool endWriter(std::unique_lock<std::mutex>& lock) {
        closing = true;
        changed.notify_all();
        if (!changed.wait_for(lock, kCloseWait, [this] { return done; })) {
            leftAlone = true;
            eventfd_write(wake, 1);
            changed.wait(lock, [this] { return done || inCall; });
        }
        return done;
    }

    const std::string path;
    const int wake;  // an event the close sets when it leaves the writer alone, ending its wait for room
    std::mutex mutex;
    std::condition_variable changed;  // lines came, the log closes, the writer waits or is done
    std::deque<Chunk> waiting;        // notes of lines dropped among them, in the dropped lines' place
    size_t unwrittenBytes = 0;        // of waiting and of the chunk the writer holds
    size_t dropped = 0;               // lines past the bound since the last one waiting
    // Lines neither written whole nor counted in a note written whole: counted on the program log when
    // the log closes. Each is settled by the one who settles that very line, never reset.
    size_t unsettled = 0;
    bool withoutFile = false;  // it could not be opened: lines are let go
    bool closing = false;
    bool inCall = false;     // the writer is in a call that the file may hold for good
    size_t inCallLines = 0;  // the unsettled lines that call settles if it ends well: a write's
    bool leftAlone = false;  // the close has counted what the writer holds: it writes no more
    bool idle = false;       // the writer waits for lines
    bool done = false;       // the writer has closed the file
};

// The writer's side: it owns the file and what the file owes (the rest of a line it cut, the count of
// the lines it refused), both written first once the file takes writes again.
class CtrlRequestLog::Writer {
  public:
    Writer(Shared& log, FileCalls& calls) : log_(log), calls_(calls) {}

    void run() {
        if (!openFile()) {
            return;
        }
        Chunk chunk;
        while (take(chunk)) {
            if (writeOwed()) {
                write(chunk);
            } else {
                keepRefused(chunk, 0);
            }
            release(chunk);
        }
        writeOwed();
        closeFile();
    }

  private:
    // Blocks on this thread alone, as long as the file wants (a pipe nobody opens, a stalled disk).
    bool openFile() {
        if (!enterCall(0)) {
            return false;
        }
        do {
            fd_ = calls_.open(log_.path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
        } while (fd_ < 0 && errno == EINTR);
        struct stat status {};
        const bool known = fd_ >= 0 && calls_.fstat(fd_, &status) == 0;
        endCall(0);
        if (fd_ < 0) {
            letLinesGo();
            return false;
        }
        // A pipe or a socket, made non-blocking, never holds a write: the writer waits for room where the
        // close can end the wait. A file on a stalled disk holds a write whatever the flags say.
        mayHold_ = !known || !(S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode));
        fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
        return true;
    }

    // Even once left alone: the descriptor is the writer's to close. The close may flush to a stalled
    // disk, so it is a call the file may hold, and the log's close waits to see the writer in it.
    void closeFile() {
        {
            const std::lock_guard<std::mutex> lock(log_.mutex);
            log_.inCall = mayHold_;
            log_.changed.notify_all();
        }
        calls_.close(fd_);
        endCall(0);
    }

    void letLinesGo() {
        const std::lock_guard<std::mutex> lock(log_.mutex);
        log_.withoutFile = true;
        log_.waiting.clear();
    }

    // The next chunk, once there is one; false when the log closes with none left, or has left the
    // writer alone. Lines dropped past the bound came after every line taken, so their note is made
    // once no line waits.
    bool take(Chunk& chunk) {
        std::unique_lock<std::mutex> lock(log_.mutex);
        const auto ready = [this] { return !log_.waiting.empty() || log_.dropped > 0 || log_.closing; };
        if (!ready()) {
            log_.idle = true;
            log_.changed.notify_all();
            log_.changed.wait(lock, ready);
            log_.idle = false;
        }
        if (log_.waiting.empty() && log_.dropped > 0) {
            log_.push(Chunk::droppedNote(std::exchange(log_.dropped, 0)));
        }
        if (log_.waiting.empty() || log_.leftAlone) {
            return false;
        }
        chunk = std::move(log_.waiting.front());
        log_.waiting.pop_front();
        return true;
    }

    void release(const Chunk& chunk) {
        const std::lock_guard<std::mutex> lock(log_.mutex);
        log_.unwrittenBytes -= chunk.text.size();
    }

    // What the file owes goes before any later line; false while it still refuses.
    bool writeOwed() {
        if (!owed_.text.empty() && !write(std::exchange(owed_, Chunk{}))) {
            return false;
        }
        return refused_ == 0 || write(Chunk::droppedNote(std::exchange(refused_, 0)));
    }

    // Writes the chunk, waiting for room while the file has none; false once the file refuses it (its
    // rest then kept: keepRefused) or the close has left the writer alone.
    bool write(const Chunk& chunk) {
        size_t at = 0;
        while (at < chunk.text.size()) {
            if (!enterCall(chunk.weight * lineEnds(chunk.text, at, chunk.text.size()))) {
                return false;
            }
            const ssize_t n = calls_.write(fd_, chunk.text.data() + at, chunk.text.size() - at);
            const int error = n < 0 ? errno : 0;
            const size_t written = size_t(std::max<ssize_t>(n, 0));
            endCall(chunk.weight * lineEnds(chunk.text, at, at + written));
            at += written;
            if (n <= 0 && error != EINTR && !(error == EAGAIN && waitForRoom())) {
                keepRefused(chunk, at);
                return false;
            }
        }
        return true;
    }

    // The file refused the chunk from at on (a pipe whose reader left answers EPIPE, as the programs
    // ignore SIGPIPE). The rest of a line whose start it holds is owed first; the lines after it are lost
    // and counted.
    void keepRefused(const Chunk& chunk, size_t at) {
        size_t lostFrom = at;
        if (at > 0 ? chunk.text[at - 1] != '\n' : chunk.begun) {
            lostFrom = chunk.text.find('\n', at) + 1;
            owed_ = Chunk{chunk.text.substr(at, lostFrom - at), chunk.weight, true};
        }
        refused_ += chunk.weight * lineEnds(chunk.text, lostFrom, chunk.text.size());
    }

    // Until the file has room, or the close leaves the writer alone (false then).
    bool waitForRoom() const {
        pollfd watched[] = {{fd_, POLLOUT, 0}, {log_.wake, POLLIN, 0}};
        const int ready = poll(watched, 2, -1);
        return (ready > 0 || errno == EINTR) && watched[1].revents == 0;
    }

    // Before a call that settles lines if it ends well; false, and no call, once the close has left the
    // writer alone.
    bool enterCall(size_t lines) {
        const std::lock_guard<std::mutex> lock(log_.mutex);
        log_.inCall = mayHold_ && !log_.leftAlone;
        log_.inCallLines = log_.inCall ? lines : 0;
        return !log_.leftAlone;
    }

    void endCall(size_t settledLines) {
        const std::lock_guard<std::mutex> lock(log_.mutex);
        log_.inCall = false;
        log_.inCallLines = 0;
        log_.unsettled -= settledLines;
    }

    Shared& log_;
    FileCalls& calls_;
    // A plain descriptor rather than a FILE: a writer left hung in a write holds no stream buffer that
    // the program's exit would flush into the same stalled file.
    int fd_ = -1;
    bool mayHold_ = true;  // until the file is known to be a pipe or a socket
    Chunk owed_;           // the rest of a line the file cut
    size_t refused_ = 0;   // lines the file refused, their note owed after owed_
};

int CtrlRequestLog::FileCalls::open(const char* path, int flags, mode_t mode) {
    return ::open(path, flags, mode);
}

int CtrlRequestLog::FileCalls::fstat(int fd, struct stat* status) {
    return ::fstat(fd, status);
}

ssize_t CtrlRequestLog::FileCalls::write(int fd, const void* data, size_t size) {
    return ::write(fd, data, size);
}

int CtrlRequestLog::FileCalls::close(int fd) {
    return ::close(fd);
}

CtrlRequestLog::CtrlRequestLog(const std::string& path, std::shared_ptr<FileCalls> calls) {
    const int wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake < 0) {  // a writer whose wait the close cannot end: no log, as for a file that cannot be opened
        return;
    }
    shared_ = std::make_shared<Shared>(path, wake);
    writer_ = std::thread([shared = shared_, calls = std::move(calls)] {
        Writer(*shared, *calls).run();
        const std::lock_guard<std::mutex> lock(shared->mutex);
        shared->done = true;
        shared->changed.notify_all();
    });
}

CtrlRequestLog::~CtrlRequestLog() {
    if (!shared_) {
        return;
    }
    Shared& log = *shared_;
    std::unique_lock<std::mutex> lock(log.mutex);
    const bool ended = log.endWriter(lock);
    const size_t inHeldWrite = log.withoutFile ? 0 : log.inCallLines;
    const size_t lost = log.withoutFile ? 0 : log.unsettled - inHeldWrite;
    std::deque<Chunk> unwritten;  // let go here, not kept by a writer that may never write again
    unwritten.swap(log.waiting);
    lock.unlock();
    if (ended) {
        writer_.join();
    } else {
        writer_.detach();
    }
    reportUnwritten(lost, inHeldWrite);
}

void CtrlRequestLog::write(const std::string& lines) {
    if (!shared_) {
        return;
    }
    const size_t count = lineEnds(lines, 0, lines.size());
    bool first = false;  // else the writer has not taken what waits yet, and takes these lines with it
    {
        const std::lock_guard<std::mutex> lock(shared_->mutex);
        Shared& log = *shared_;
        if (log.withoutFile) {
            return;
        }
        log.unsettled += count;
        Chunk note = log.dropped > 0 ? Chunk::droppedNote(log.dropped) : Chunk{};
        if (log.unwrittenBytes + note.text.size() + lines.size() > kMaxWaiting) {
            log.dropped += count;
            return;
        }
        first = log.waiting.empty();
        if (log.dropped > 0) {
            log.dropped = 0;
            log.push(std::move(note));
        }
        log.append(lines);
    }
    if (first) {
        shared_->changed.notify_all();
    }
}

void CtrlRequestLog::waitUntilIdle() {
    if (!shared_) {
        return;
    }
    std::unique_lock<std::mutex> lock(shared_->mutex);
    shared_->changed.wait(lock,
                          [this] { return shared_->done || (shared_->idle && shared_->waiting.empty()); });
}
