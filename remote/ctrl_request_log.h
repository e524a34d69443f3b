// The command server's request log, written by a thread of its own: a log file that stalls (a busy or
// slow disk holds a write for up to hundreds of milliseconds; a stalled network disk or a pipe nobody
// reads holds it for good) holds neither the server's replies nor emergencyStop nor the server's end.
// Lines are written in the order they came, each flushed as soon as the writer has it.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>

class CtrlRequestLog {
  public:
    // Unwritten bytes at most; beyond them lines are dropped and counted, so a file that never catches up
    // bounds the memory and holds no caller. The count is logged in the dropped lines' place once the
    // writer takes what waits again.
    static constexpr size_t kMaxWaiting = 8u << 20;
    // How long the close gives the writer to write what waits; a writer the file holds longer is left
    // to finish alone, so a file that never lets go holds the server's end, and the program's, no longer.
    static constexpr std::chrono::milliseconds kCloseWait{1000};

    // Opens path for appending; isOpen() tells whether it could be.
    explicit CtrlRequestLog(const std::string& path);
    // Writes what waits and closes the file, waiting for it kCloseWait at most.
    ~CtrlRequestLog();
    CtrlRequestLog(const CtrlRequestLog&) = delete;
    CtrlRequestLog& operator=(const CtrlRequestLog&) = delete;

    bool isOpen() const { return shared_ != nullptr; }
    void write(const std::string& line);

  private:
    struct Shared;  // the writer's, kept alive by it while it outlives the log
    static void writeWaiting(const std::shared_ptr<Shared>& log);

    std::shared_ptr<Shared> shared_;
    std::thread writer_;
};
