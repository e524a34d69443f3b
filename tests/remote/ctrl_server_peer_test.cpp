// The command server as outside clients see it: socat sending CR LF lines, nc sending bare LF lines
// and a python3 socket client all get the same replies, byte for byte; and ctrlserve as a user runs and
// stops it.
#include "platform/process.h"
#include "tests/remote/ctrl_server_runner.h"
#include "tests/remote/ctrl_test_client.h"
#include "tests/remote/ctrlserve_process.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/control/virtual_clock.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

namespace {

constexpr char kSession[] = "USER user1 secret1\\nlock\\nunlock\\nnope\\nhelp\\nexit\\n";

// What a shell command writes to its standard output.
std::string outputOf(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    char chunk[4096];
    size_t n;
    while (pipe && (n = fread(chunk, 1, sizeof chunk, pipe)) > 0) {
        output.append(chunk, n);
    }
    EXPECT_TRUE(pipe && pclose(pipe) == 0) << command;
    return output;
}

// A stop before serving.
constexpr int kStoppedBeforeServing = 2;

// A thread's /proc system call: poll of one descriptor.
bool pollsOneDescriptor(const std::string& syscall) {
    std::istringstream fields(syscall);
    long number = -1;
    std::string descriptors;
    std::string count;
    fields >> number >> descriptors >> count;
    return number == SYS_poll && count == "0x1";
}

std::string withoutCarriageReturns(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

}  // namespace

TEST(CtrlServerPeer, SocatNcAndPythonClientsReadTheSameReplies) {
    testsupport::ScopedPrefs prefs;
    testsupport::VirtualClock clock;
    strcpy(prefs->server_password_a[0], "secret1");
    ctrltest::ServerRunner runner;
    const std::string port = std::to_string(runner.port());
    const std::string session = std::string("printf '") + kSession + "' | ";

    const std::string nc = outputOf(session + "nc 127.0.0.1 " + port);
    const std::string python = outputOf(session +
                                        "python3 -c 'import socket,sys\n"
                                        "s = socket.create_connection((\"127.0.0.1\", " +
                                        port +
                                        "))\n"
                                        "s.sendall(sys.stdin.buffer.read().replace(b\"\\n\", b\"\\r\\n\"))\n"
                                        "while (data := s.recv(65536)):\n"
                                        "    sys.stdout.buffer.write(data)'");
    // socat's crlf sends each line with CR LF and hands the replies back without their CRs.
    const std::string socat = outputOf(session + "socat - TCP:127.0.0.1:" + port + ",crlf");

    EXPECT_EQ(nc.rfind("Welcome to qorcontrol version 8.0.4\r\n", 0), 0u);
    EXPECT_NE(nc.find("\r\nOK: Welcome\r\nOK: Controller locked\r\nOK: Controller unlocked\r\n"
                      "ERROR: Invalid Command !\r\nqorcontrol version 8.0.4\r\n"),
              std::string::npos);
    const std::string end = "    reloadCtrlConfig - reloadCtrlConfig\r\nOK: ByeBye\r\n";
    ASSERT_GE(nc.size(), end.size());
    EXPECT_EQ(nc.substr(nc.size() - end.size()), end);
    EXPECT_EQ(python, nc);
    EXPECT_EQ(socat, withoutCarriageReturns(nc));
}

TEST(CtrlServerPeer, CtrlserveServesOnTheFreePortItPrintsUntilSigterm) {
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        execl(CTRLSERVE_PATH, "ctrlserve", "--port", "0", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    FILE* output = fdopen(out[0], "r");
    int port = 0;
    ASSERT_EQ(fscanf(output, "ctrlserve: port %d", &port), 1);
    fclose(output);
    {
        ctrltest::TestClient client(port);
        EXPECT_EQ(client.line(), "Welcome to qorcontrol version 8.0.4\r\n");
        client.line();
        EXPECT_EQ(client.ask("USER user1 *"), "ERROR: Invalid Login");  // the default accounts
        EXPECT_EQ(client.ask("lock"), "ERROR: Not logged in");
    }
    kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    for (const std::vector<std::string>& usage :
         {std::vector<std::string>{CTRLSERVE_PATH},
          {CTRLSERVE_PATH, "--port", "65536"},
          {CTRLSERVE_PATH, "--prefs", "/nonexistent", "--port", "0"}}) {
        EXPECT_EQ(platform::runProgram(usage), 1) << usage.size();
    }
}

// SIGTERM or SIGINT while ctrlserve's start waits for preferences that never come, in the call /proc
// shows it in, ends it at once, saying so, with the status of a stop before serving.
TEST(CtrlserveStops, ASignalWhileItsStartWaitsForItsPreferencesEndsItSayingItNeverServed) {
    const struct {
        ctrltest::PrefsFrom prefsFrom;
        const char* waitChannel;  // the kernel's function where the call waits
        int signal;
    } cases[] = {
        {ctrltest::PrefsFrom::kFifoNobodyWrites, "wait_for_partner", SIGTERM},  // its open
        {ctrltest::PrefsFrom::kSilentStdin, "pipe_read", SIGINT},               // its read
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.waitChannel);
        ctrltest::CtrlserveStart start;
        start.prefsFrom = c.prefsFrom;
        start.errorPipe = true;
        ctrltest::Ctrlserve ctrlserve(start);
        ASSERT_TRUE(ctrlserve.waitUntilProc("wchan", [&c](const std::string& channel) {
            return channel.find(c.waitChannel) != std::string::npos;
        }));
        ctrlserve.signal(c.signal);
        ASSERT_EQ(ctrlserve.exitStatus(), kStoppedBeforeServing);  // else its stream stays open
        EXPECT_EQ(ctrlserve.errorText(), "ctrlserve: stopped by a signal before serving\n");
    }
}

// ctrlserve's end with its request log on a FIFO nobody opens, so that the log's close counts on the
// standard error stream the lines it never wrote, and that stream a full pipe nobody reads: the count
// waits for room there (its main thread polls one descriptor) a bounded time, and the end then comes on
// its own; a second signal meanwhile ends it at once.
TEST(CtrlserveStops, ItsEndIsBoundedWhenItsErrorStreamTakesNothingAndASecondSignalEndsItAtOnce) {
    const struct {
        int secondSignal;  // 0: none
        int waitStatus;    // a signal's number when it ended the program
    } cases[] = {
        {0, 0},
        {SIGTERM, SIGTERM},
        {SIGINT, SIGINT},
    };
    testsupport::TempDir dir;
    const std::string log = dir.file("requests.log");
    ASSERT_EQ(mkfifo(log.c_str(), 0600), 0);
    ctrltest::CtrlserveStart start;
    start.prefs = ctrltest::kCtrlservePrefs;
    start.prefs.insert(start.prefs.find("</object></storable-file>"),
                       "<bool name=\"server_log_requests\">True</bool>\n<string name=\"server_logfile\">" +
                           log + "</string>\n");
    start.errorPipe = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.secondSignal);
        ctrltest::Ctrlserve ctrlserve(start);
        ASSERT_NE(ctrlserve.port(), 0);
        ctrlserve.fillErrorPipe();
        ctrlserve.signal(SIGTERM);
        ASSERT_TRUE(ctrlserve.waitUntilProc("syscall", pollsOneDescriptor));
        if (c.secondSignal != 0) {
            ctrlserve.signal(c.secondSignal);
        }
        EXPECT_EQ(ctrlserve.waitStatus(), c.waitStatus);
    }
}
