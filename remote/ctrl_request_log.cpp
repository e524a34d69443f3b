#include "remote/ctrl_request_log.h"

CtrlRequestLog::CtrlRequestLog(const std::string& path) : file_(fopen(path.c_str(), "a")) {
    if (file_) {
        writer_ = std::thread([this] { writeWaiting(); });
    }
}

CtrlRequestLog::~CtrlRequestLog() {
    if (!file_) {
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
    }
    changed_.notify_all();
    writer_.join();
    fclose(file_);
}

void CtrlRequestLog::write(const std::string& line) {
    if (!file_) {
        return;
    }
    bool first = false;  // else the writer has not taken what waits yet, and takes this line with it
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return waiting_.size() < kMaxWaiting; });
        first = waiting_.empty();
        waiting_ += line;
    }
    if (first) {
        changed_.notify_all();
    }
}

// Takes everything that waits at once and writes it outside the lock, so a line never waits for a
// write but when kMaxWaiting bytes are still unwritten.
void CtrlRequestLog::writeWaiting() {
    std::string taken;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [this] { return !waiting_.empty() || closing_; });
            if (waiting_.empty()) {
                return;
            }
            taken.swap(waiting_);
        }
        changed_.notify_all();
        fwrite(taken.data(), 1, taken.size(), file_);
        fflush(file_);
        taken.clear();
    }
}
