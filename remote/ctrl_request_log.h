// The command server's request log, written by a thread of its own: a log file that stalls (a busy or
// slow disk holds a write for up to hundreds of milliseconds; a stalled network disk or a pipe nobody
// reads holds it for good, and a pipe nobody opens holds even the open) holds neither the server's start
// nor its replies nor emergencyStop nor its end. Lines are written in the order they came, each as soon
// as the writer has it, and each is written whole or counted: a line the log cannot take (past the bound
// below, or refused by the file: a full disk, a pipe whose reader left) is counted, and the count takes
// the lost lines' place in the log as the line "N request lines dropped: the log did not take writes"
// once the log takes writes again, or goes to the program log in those words when the log closes first.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>

struct stat;

class CtrlRequestLog {
  public:
    // Unwritten bytes at most, those the writer holds among them; beyond them lines are dropped and
    // counted, so a file that never catches up bounds the memory and holds no caller.
    static constexpr size_t kMaxWaiting = 8u << 20;
    // How long the close gives the writer to write what waits; a writer that the file holds longer, in
    // whatever call, is left to finish alone, so a file that never lets go holds the server's end, and the
    // program's, no longer.
    static constexpr std::chrono::milliseconds kCloseWait{1000};

    // The writer's calls on its file: the system's, any of which a stalled network disk holds as long as
    // it stalls (a close too, which flushes there). Tests replace them to hold one.
    class FileCalls {
      public:
        virtual ~FileCalls() = default;
        virtual int open(const char* path, int flags, mode_t mode);
        virtual int fstat(int fd, struct stat* status);
        virtual ssize_t write(int fd, const void* data, size_t size);
        virtual int close(int fd);
    };

    // Opens path for appending on the writer's thread; until the file opens, lines wait as they do for a
    // file that stalls. A file that cannot be opened takes nothing, and its lines are let go uncounted.
    explicit CtrlRequestLog(const std::string& path,
                            std::shared_ptr<FileCalls> calls = std::make_shared<FileCalls>());
    // Writes what waits and closes the file, waiting for it kCloseWait at most; the lines unwritten then
    // are counted on the program log, those of a write the file still holds apart from the others (the
    // file may yet take them), once the program log has room (kCloseWait at most again), and the lines
    // that wait are let go.
    ~CtrlRequestLog();
    CtrlRequestLog(const CtrlRequestLog&) = delete;
    CtrlRequestLog& operator=(const CtrlRequestLog&) = delete;

    // lines: whole lines, each ending in a line feed.
    void write(const std::string& lines);
    // Returns once the writer has written or counted every line written before the call and waits for
    // more, or has ended: for tests, which change what the file takes only once the writer stands still.
    void waitUntilIdle();

  private:
    struct Chunk;
    struct Shared;  // the writer's, kept alive by it while it outlives the log
    class Writer;

    std::shared_ptr<Shared> shared_;
    std::thread writer_;
};
