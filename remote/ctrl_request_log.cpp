#include "remote/ctrl_request_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>

// A plain descriptor rather than a FILE: a writer left hung in a write holds no stream buffer that the
// program's exit would flush into the same stalled file.
struct CtrlRequestLog::Shared {
    explicit Shared(int descriptor) : fd(descriptor) {}
    const int fd;
    std::mutex mutex;
    std::condition_variable changed;  // lines came, the log closes, or the writer is done
    std::string waiting;
    size_t dropped = 0;  // lines that came while kMaxWaiting bytes waited, all after those waiting
    bool closing = false;
    bool done = false;  // the writer has written what waited and closed the file
};

namespace {

// A write the file refuses (a full disk, a pipe whose reader left) loses that text alone, as the
// log's own failures never stop the server.
void writeAll(int fd, const std::string& text) {
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        written += size_t(n);
    }
}

void appendDroppedCount(std::string& text, size_t dropped) {
    if (dropped > 0) {
        text += std::to_string(dropped) + " request lines dropped: the log did not take writes\n";
    }
}

}  // namespace

CtrlRequestLog::CtrlRequestLog(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd >= 0) {
        shared_ = std::make_shared<Shared>(fd);
        writer_ = std::thread([shared = shared_] { writeWaiting(shared); });
    }
}

CtrlRequestLog::~CtrlRequestLog() {
    if (!shared_) {
        return;
    }
    std::unique_lock<std::mutex> lock(shared_->mutex);
    shared_->closing = true;
    shared_->changed.notify_all();
    const bool done = shared_->changed.wait_for(lock, kCloseWait, [this] { return shared_->done; });
    lock.unlock();
    if (done) {
        writer_.join();
    } else {
        writer_.detach();  // it holds the shared state and the file, and frees them if the file ever lets go
    }
}

void CtrlRequestLog::write(const std::string& line) {
    if (!shared_) {
        return;
    }
    bool first = false;  // else the writer has not taken what waits yet, and takes this line with it
    {
        const std::lock_guard<std::mutex> lock(shared_->mutex);
        if (shared_->waiting.size() >= kMaxWaiting) {
            ++shared_->dropped;
            return;
        }
        first = shared_->waiting.empty();
        shared_->waiting += line;
    }
    if (first) {
        shared_->changed.notify_all();
    }
}

// Takes everything that waits at once and writes it outside the lock, so a line never waits for a
// write; then closes the file and says it is done.
void CtrlRequestLog::writeWaiting(const std::shared_ptr<Shared>& log) {
    std::string taken;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(log->mutex);
            log->changed.wait(lock, [&log] { return !log->waiting.empty() || log->closing; });
            if (log->waiting.empty()) {
                break;
            }
            taken.swap(log->waiting);
            appendDroppedCount(taken, log->dropped);
            log->dropped = 0;
        }
        writeAll(log->fd, taken);
        taken.clear();
    }
    close(log->fd);
    const std::lock_guard<std::mutex> lock(log->mutex);
    log->done = true;
    log->changed.notify_all();
}
