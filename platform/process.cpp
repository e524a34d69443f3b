#include "platform/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace platform {

namespace {

constexpr size_t kChunk = 65536;

// The settings every child starts with. Signals that this process blocks or ignores stay our
// business: the child gets an empty mask and the default SIGPIPE (ignored here for the sockets), so
// a pipeline in a command ends normally when its reader quits.
class SpawnSettings {
  public:
    SpawnSettings() {
        posix_spawnattr_init(&attributes_);
        sigset_t signals;
        sigemptyset(&signals);
        posix_spawnattr_setsigmask(&attributes_, &signals);
        sigaddset(&signals, SIGPIPE);
        posix_spawnattr_setsigdefault(&attributes_, &signals);
        posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        posix_spawn_file_actions_init(&actions_);
    }
    ~SpawnSettings() {
        posix_spawn_file_actions_destroy(&actions_);
        posix_spawnattr_destroy(&attributes_);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;

    // The child's standard output goes to fd instead of ours.
    void redirectOutput(int fd) { posix_spawn_file_actions_adddup2(&actions_, fd, STDOUT_FILENO); }

    // Starts argv (looked up on PATH when argv[0] holds no '/'); the child's pid, or -1.
    pid_t spawn(const std::vector<std::string>& argv) {
        // Open ports, sockets and files of ours stay ours: a child that outlives us must not hold
        // a serial line or the server's listening port.
        posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1);
        std::vector<char*> args;
        for (const std::string& arg : argv) {
            args.push_back(const_cast<char*>(arg.c_str()));
        }
        args.push_back(nullptr);
        pid_t pid = -1;
        if (posix_spawnp(&pid, args[0], &actions_, &attributes_, args.data(), environ) != 0) {
            return -1;
        }
        return pid;
    }

  private:
    posix_spawnattr_t attributes_;
    posix_spawn_file_actions_t actions_;
};

// The exit status of a child, or -1 when a signal ended it.
int waitForExit(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool isBatchFile(const std::string& program) {
    const size_t extension = 4;
    return program.size() > extension &&
           strcasecmp(program.c_str() + program.size() - extension, ".bat") == 0;
}

// A batch file named without a folder is looked up on PATH, as a program would be; /bin/sh itself
// would only look in the current folder.
std::string findBatchFile(const std::string& name) {
    const char* path = getenv("PATH");
    if (name.find('/') != std::string::npos || !path) {
        return name;
    }
    std::string folders = path;
    for (size_t start = 0; start <= folders.size();) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) {
            end = folders.size();
        }
        std::string folder = folders.substr(start, end - start);
        std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        if (access(candidate.c_str(), R_OK) == 0) {
            return candidate;
        }
        start = end + 1;
    }
    return name;
}

// Batch files are shell scripts here; they keep their names and run with /bin/sh.
std::vector<std::string> commandFor(const std::vector<std::string>& argv) {
    if (isBatchFile(argv[0])) {
        std::vector<std::string> command{"/bin/sh", findBatchFile(argv[0])};
        command.insert(command.end(), argv.begin() + 1, argv.end());
        return command;
    }
    return argv;
}

// Reads fd to its end, keeping the first limit bytes.
void readAll(int fd, std::string& output, size_t limit) {
    char buffer[kChunk];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            output.append(buffer, std::min(size_t(n), limit - std::min(limit, output.size())));
        } else if (n == 0 || errno != EINTR) {
            return;
        }
    }
}

// The child's standard output into output (at most limit bytes). True when the child was started;
// status is then its exit status, or -1 when a signal ended it.
bool captureProgram(const std::vector<std::string>& argv, std::string& output, int& status, size_t limit) {
    output.clear();
    status = -1;
    int pipeEnds[2];
    if (argv.empty() || pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return false;
    }
    SpawnSettings settings;
    settings.redirectOutput(pipeEnds[1]);
    pid_t pid = settings.spawn(commandFor(argv));
    close(pipeEnds[1]);
    if (pid >= 0) {
        readAll(pipeEnds[0], output, limit);
        status = waitForExit(pid);
    }
    close(pipeEnds[0]);
    return pid >= 0;
}

// "$COMSPEC -c commandLine", /bin/sh when COMSPEC is unset or empty.
std::vector<std::string> interpreterCommand(const std::string& commandLine) {
    const char* comspec = getenv("COMSPEC");
    return {comspec && *comspec ? comspec : "/bin/sh", "-c", commandLine};
}

bool writeAll(int fd, const char* bytes, size_t len) {
    while (len > 0) {
        ssize_t n = write(fd, bytes, len);
        if (n < 0 && errno != EINTR) {
            return false;
        }
        if (n > 0) {
            bytes += n;
            len -= size_t(n);
        }
    }
    return true;
}

bool copyBytes(int from, int to) {
    char buffer[kChunk];
    for (;;) {
        ssize_t n = read(from, buffer, sizeof buffer);
        if (n == 0) {
            return true;
        }
        if (n < 0 && errno != EINTR) {
            return false;
        }
        if (n > 0 && !writeAll(to, buffer, size_t(n))) {
            return false;
        }
    }
}

bool sameFile(int a, int b) {
    struct stat first {};
    struct stat second {};
    return fstat(a, &first) == 0 && fstat(b, &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

}  // namespace

int runCommandLine(const std::string& commandLine) {
    return runCommandLineWith(commandLine, {});
}

int runCommandLineWith(const std::string& commandLine, const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = interpreterCommand(commandLine);
    if (!arguments.empty()) {
        argv.push_back("sh");  // "$0"
        argv.insert(argv.end(), arguments.begin(), arguments.end());
    }
    return runProgram(argv);
}

int runProgram(const std::vector<std::string>& argv) {
    if (argv.empty()) {
        return -1;
    }
    pid_t pid = SpawnSettings().spawn(commandFor(argv));
    return pid < 0 ? -1 : waitForExit(pid);
}

bool runProgramCapture(const std::vector<std::string>& argv, std::string& output, int& status) {
    return captureProgram(argv, output, status, std::string().max_size()) && status >= 0;
}

bool runCommandLineCapture(const std::string& commandLine, std::string& output, int& status,
                           size_t outputLimit) {
    return captureProgram(interpreterCommand(commandLine), output, status, outputLimit);
}

std::string makeTempFile(const std::string& prefix) {
    const char* folder = getenv("TMPDIR");
    std::string path = std::string(folder && *folder ? folder : "/tmp") + "/" + prefix + "XXXXXX";
    int fd = mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) {
        return "";
    }
    close(fd);
    return path;
}

bool copyFile(const std::string& from, const std::string& to) {
    int source = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0) {
        return false;
    }
    // Truncated only after the check: copying a file onto itself must not empty it.
    int target = open(to.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    bool copied =
        target >= 0 && !sameFile(source, target) && ftruncate(target, 0) == 0 && copyBytes(source, target);
    close(source);
    if (target >= 0 && close(target) != 0) {
        copied = false;
    }
    return copied;
}

}  // namespace platform
