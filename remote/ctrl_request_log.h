// The command server's request log, written by a thread of its own: a log file that stalls (a busy or
// slow disk holds a write for up to hundreds of milliseconds) holds neither the server's replies nor
// emergencyStop. Lines are written in the order they came, each flushed as soon as the writer has it.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

class CtrlRequestLog {
  public:
    // Unwritten bytes at most; beyond them a line waits until the writer has taken what waits, so a
    // disk that never catches up bounds the memory, not the log.
    static constexpr size_t kMaxWaiting = 8u << 20;

    // Opens path for appending; isOpen() tells whether it could be.
    explicit CtrlRequestLog(const std::string& path);
    // Writes what waits, then closes the file.
    ~CtrlRequestLog();
    CtrlRequestLog(const CtrlRequestLog&) = delete;
    CtrlRequestLog& operator=(const CtrlRequestLog&) = delete;

    bool isOpen() const { return file_ != nullptr; }
    void write(const std::string& line);

  private:
    void writeWaiting();

    FILE* file_ = nullptr;
    std::mutex mutex_;
    std::condition_variable changed_;  // lines came, the writer took them, or the log closes
    std::string waiting_;
    bool closing_ = false;
    std::thread writer_;
};
