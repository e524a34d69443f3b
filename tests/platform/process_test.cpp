/*
 * Child processes are started in two ways, as a command line through a shell and as a program with
 * an argument list, and the tests check the status, output and arguments that result. An exit code
 * comes back as it is, while death by a signal or a failed start gives -1. Several tests work in a
 * temporary folder and compare its entries, because a file name run as shell code would leave
 * extra files there. COMSPEC, PATH and TMPDIR steer the calls and are set per test.
 */
#include "platform/process.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

namespace {

using testsupport::ScopedEnv;
using testsupport::TempDir;

// A file name that a shell would turn into several commands if it were ever pasted into a line.
const std::string kHostileName = "it's a \"job\" $(touch x) `touch x`; touch x & name.cnc";

// The names form a set, so one comparison finds missing files and unexpected ones, whatever order
// the folder lists them in.
std::set<std::string> folderEntries(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// Runs the test body inside a folder, so a relative "touch x" would land there.
class ScopedWorkingFolder {
  public:
    // The old folder is recorded before the change, so the destructor can return to it. The
    // working folder belongs to the whole process. Declare this object after its TempDir, so that
    // it is destroyed first and the folder is left before it is removed.
    explicit ScopedWorkingFolder(const std::string& folder) : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~ScopedWorkingFolder() { std::filesystem::current_path(old_); }
    ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
    ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

  private:
    std::filesystem::path old_;
};

// The value of one "Name:\tvalue" line of a /proc/<pid>/status text.
std::string statusField(const std::string& status, const std::string& name) {
    std::istringstream lines(status);
    std::string line;
    while (std::getline(lines, line)) {
        // rfind with position 0 tests for a prefix. For "SigBlk:\t00ff" the search for the value
        // starts behind the colon, skips the tab and returns "00ff".
        if (line.rfind(name + ":", 0) == 0) {
            return line.substr(line.find_first_not_of(" \t", name.size() + 1));
        }
    }
    return "";
}

TEST(PlatformProcess, CommandLineExitStatus) {
    ScopedEnv comspec("COMSPEC", std::nullopt);
    EXPECT_EQ(platform::runCommandLine("exit 3"), 3);
    EXPECT_EQ(platform::runCommandLine("true"), 0);
    EXPECT_EQ(platform::runCommandLine("no_such_command_qor_1234"), 127);  // the shell's own answer
    // Here $$ is the shell itself, so it dies by the signal and has no exit code to return.
    EXPECT_EQ(platform::runCommandLine("kill -9 $$"), -1);
    EXPECT_EQ(platform::runCommandLine("kill -TERM $$; sleep 5"), -1);
}

TEST(PlatformProcess, CommandLineRunsThroughComspec) {
    TempDir dir;
    const std::string interpreter = dir.file("interpreter");
    ASSERT_TRUE(
        testsupport::writeFile(interpreter, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\nexit 7\n"));
    std::filesystem::permissions(interpreter, std::filesystem::perms::owner_all);
    {
        ScopedEnv comspec("COMSPEC", interpreter);
        EXPECT_EQ(platform::runCommandLine("copy a b"), 7);
        EXPECT_EQ(testsupport::readFile(interpreter + ".args"), "-c\ncopy a b\n");
    }
    {
        ScopedEnv emptyComspec("COMSPEC", "");
        EXPECT_EQ(platform::runCommandLine("exit 4"), 4);  // empty means /bin/sh
    }
    // An interpreter that cannot start gives -1, unlike the 127 of a shell that ran but did not
    // find the command.
    ScopedEnv missing("COMSPEC", dir.file("no-such-interpreter"));
    EXPECT_EQ(platform::runCommandLine("exit 0"), -1);
}

TEST(PlatformProcess, ProgramStatusAndStartFailures) {
    EXPECT_EQ(platform::runProgram({"sh", "-c", "exit 5"}), 5);  // found on PATH
    EXPECT_EQ(platform::runProgram({"/bin/sh", "-c", "kill -9 $$"}), -1);
    EXPECT_EQ(platform::runProgram({"/nonexistent/program"}), -1);
    EXPECT_EQ(platform::runProgram({"no-such-program-qor-1234"}), -1);
    EXPECT_EQ(platform::runProgram({"/tmp"}), -1);  // a folder cannot run
    EXPECT_EQ(platform::runProgram({}), -1);

    std::string output;
    int status = 0;
    EXPECT_FALSE(platform::runProgramCapture({"/nonexistent/program"}, output, status));
    EXPECT_EQ(status, -1);
    // Output had been written, yet a program killed by a signal makes the capture return false.
    EXPECT_FALSE(platform::runProgramCapture({"/bin/sh", "-c", "echo partial; kill -9 $$"}, output, status));
    EXPECT_EQ(status, -1);
    EXPECT_TRUE(
        platform::runProgramCapture({"/bin/sh", "-c", "echo out; echo err >&2; exit 2"}, output, status));
    EXPECT_EQ(status, 2);
    // The partial text of the call before is gone, so output is replaced and not appended to. The
    // text sent to stderr is not captured.
    EXPECT_EQ(output, "out\n");
}

TEST(PlatformProcess, CommandLineCaptureIsBoundedAndTellsAMissingInterpreter) {
    TempDir dir;
    ScopedEnv comspec("COMSPEC", std::nullopt);
    std::string output;
    int status = 0;
    // A megabyte against a 1000-byte bound: the rest is drained, so the command still ends by itself.
    EXPECT_TRUE(platform::runCommandLineCapture("head -c 1048576 /dev/zero | tr '\\0' x; exit 3", output,
                                                status, 1000));
    EXPECT_EQ(status, 3);
    EXPECT_EQ(output, std::string(1000, 'x'));
    EXPECT_TRUE(platform::runCommandLineCapture("no-such-program-qor-1234", output, status, 1000));
    EXPECT_EQ(status, 127);
    // Unlike runProgramCapture, this returns true even when the shell is killed, with -1 as the
    // status. A false result means that the interpreter could not be started, and output is then
    // emptied.
    EXPECT_TRUE(platform::runCommandLineCapture("echo partial; kill -9 $$", output, status, 1000));
    EXPECT_EQ(status, -1);
    EXPECT_EQ(output, "partial\n");
    ScopedEnv missing("COMSPEC", dir.file("no-such-interpreter"));
    EXPECT_FALSE(platform::runCommandLineCapture("echo x", output, status, 1000));
    EXPECT_EQ(output, "");
}

TEST(PlatformProcess, HostileFileNameIsOneArgument) {
    TempDir dir;
    ScopedWorkingFolder inside(dir.path());

    EXPECT_EQ(platform::runProgram({"touch", dir.file(kHostileName)}), 0);
    std::string output;
    int status = -1;
    EXPECT_TRUE(platform::runProgramCapture({"/bin/echo", kHostileName}, output, status));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(output, kHostileName + "\n");

    // An exact match is needed: had the name been run as code, an extra file named x would stand
    // here.
    EXPECT_EQ(folderEntries(dir.path()), std::set<std::string>{kHostileName});
}

TEST(PlatformProcess, CommandLineArgumentsArePositionalParameters) {
    TempDir dir;
    ScopedWorkingFolder inside(dir.path());
    ScopedEnv comspec("COMSPEC", std::nullopt);

    EXPECT_EQ(platform::runCommandLineWith("touch \"$1\" && exit 6", {kHostileName}), 6);
    // The added arguments start at $1, and $0 is the name sh. Quoted as "$1", a file name reaches
    // the command whole, whatever characters it holds.
    EXPECT_EQ(platform::runCommandLineWith("test \"$0 $1 $2\" = \"sh a b\"", {"a", "b"}), 0);
    EXPECT_EQ(platform::runCommandLineWith("kill -9 $$", {"a"}), -1);
    EXPECT_EQ(folderEntries(dir.path()), std::set<std::string>{kHostileName});
}

TEST(PlatformProcess, BatchFileRunsWithShellAndKeepsItsArguments) {
    TempDir dir;
    ScopedWorkingFolder inside(dir.path());
    // Neither executable nor with a "#!" line, as batch files come.
    const std::string batch = dir.file("report.BAT");
    ASSERT_TRUE(testsupport::writeFile(batch, "touch \"$1\"\nexit 4\n"));

    // The kernel does not run such a file itself, so status 4 shows that a shell read it. The
    // upper-case suffix must be recognised as well.
    EXPECT_EQ(platform::runProgram({batch, dir.file(kHostileName)}), 4);
    EXPECT_EQ(folderEntries(dir.path()), (std::set<std::string>{"report.BAT", kHostileName}));
}

TEST(PlatformProcess, BatchFileNamedWithoutFolderIsFoundOnPath) {
    TempDir bin;
    TempDir work;
    ScopedWorkingFolder inside(work.path());
    ASSERT_TRUE(testsupport::writeFile(bin.file("report.bat"), "exit 5\n"));
    // The system folders stay on PATH so that a shell can still be found. The working folder is
    // empty, so the batch file can come just from bin.
    testsupport::ScopedEnv path("PATH", bin.path() + ":/usr/bin:/bin");

    EXPECT_EQ(platform::runProgram({"report.bat", "1"}), 5);
}

TEST(PlatformProcess, ChildStartsWithCleanSignalsAndNoStrayDescriptors) {
    // The test main ignores SIGPIPE; block two more signals and leave one descriptor open.
    sigset_t blocked;
    sigset_t old;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    sigaddset(&blocked, SIGTERM);
    // A child inherits the mask of blocked signals from the thread that starts it, and ignored
    // signals stay ignored across exec, so both must be reset for the child.
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &blocked, &old), 0);
    // F_DUPFD gives the lowest free descriptor from 100 up, without close-on-exec, so it would
    // reach the child unless it is closed on the way.
    int stray = fcntl(STDERR_FILENO, F_DUPFD, 100);
    ASSERT_GE(stray, 100);

    std::string status;
    int exitStatus = -1;
    bool ran = platform::runProgramCapture({"/bin/cat", "/proc/self/status"}, status, exitStatus);
    std::string descriptors;
    bool listed = platform::runProgramCapture({"/bin/ls", "/proc/self/fd"}, descriptors, exitStatus);
    // The descriptor and the mask are restored before the ASSERT lines, since a failing one would
    // leave the test with the signals still blocked.
    close(stray);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);

    ASSERT_TRUE(ran);
    EXPECT_EQ(std::stoull(statusField(status, "SigBlk"), nullptr, 16), 0u);
    // The masks are printed in hexadecimal, with signal n at bit n - 1. SIGPIPE is 13 on Linux, so
    // its bit is 0x1000.
    const unsigned long long sigpipeBit = 1ull << (SIGPIPE - 1);
    EXPECT_EQ(std::stoull(statusField(status, "SigIgn"), nullptr, 16) & sigpipeBit, 0u);

    ASSERT_TRUE(listed);
    EXPECT_EQ(descriptors.find(std::to_string(stray)), std::string::npos) << descriptors;
}

TEST(PlatformProcess, MakeTempFileGivesUniqueFiles) {
    TempDir dir;
    ScopedEnv tmp("TMPDIR", dir.path());
    std::string first = platform::makeTempFile("qor_");
    std::string second = platform::makeTempFile("qor_");
    EXPECT_NE(first, second);
    for (const std::string& path : {first, second}) {
        EXPECT_EQ(path.rfind(dir.file("qor_"), 0), 0u) << path;
        EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
        // The file already exists and is empty when the name is returned, which reserves the name
        // against a second call with the same prefix.
        EXPECT_EQ(std::filesystem::file_size(path), 0u) << path;
    }
    ScopedEnv gone("TMPDIR", dir.file("missing"));
    EXPECT_EQ(platform::makeTempFile("qor_"), "");
}

TEST(PlatformProcess, CopyFileCopiesBytes) {
    TempDir dir;
    // The length is given because the text holds a zero byte that would otherwise end it: six
    // letters and four more bytes make 10.
    std::string bytes("binary\0\r\n\xff", 10);
    bytes += std::string(200000, 'z');  // more than one chunk
    ASSERT_TRUE(testsupport::writeFile(dir.file("from"), bytes));
    // The old target is longer than the 200010 bytes copied over it, so a copy that did not
    // truncate would leave a tail.
    ASSERT_TRUE(testsupport::writeFile(dir.file("to"), std::string(300000, 'o')));

    EXPECT_TRUE(platform::copyFile(dir.file("from"), dir.file("to")));
    EXPECT_EQ(testsupport::readFile(dir.file("to")), bytes);
    EXPECT_TRUE(platform::copyFile(dir.file("from"), dir.file("new")));
    EXPECT_EQ(testsupport::readFile(dir.file("new")), bytes);

    EXPECT_FALSE(platform::copyFile(dir.file("missing"), dir.file("other")));
    // A source that cannot be opened must not leave an empty target behind.
    EXPECT_FALSE(std::filesystem::exists(dir.file("other")));
    EXPECT_FALSE(platform::copyFile(dir.file("from"), dir.file("no/folder")));
    EXPECT_FALSE(platform::copyFile(dir.path(), dir.file("other")));
    // A copy onto itself must not empty the file.
    EXPECT_FALSE(platform::copyFile(dir.file("from"), dir.path() + "/./from"));
    EXPECT_EQ(testsupport::readFile(dir.file("from")), bytes);
}

}  // namespace
