/*
 * Starts ctrlserve as a child process in a temporary HOME and lets a test log in to it, signal it,
 * watch it through /proc and collect its exit status. The constructor lays out the files and
 * pipes, forks, and for preferences from a file blocks until the port is printed; login() connects
 * to that port. Waiting for an end goes through waitStatus(), which reaps the child and sets
 * exited_, so that the destructor kills only a child not yet reaped.
 */
#include "tests/remote/ctrlserve_process.h"

#include "tests/support/watchdog.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

namespace ctrltest {

const char kCtrlservePrefs[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<storable-file><object id=\"0\" class=\"STORABLE-HEADER\"><int name=\"num-objects\">2</int></object>\n"
    "<object id=\"1\" class=\"qorcontrol_prefs\">\n"
    "<string name=\"server_password_a\" index=\"0\">secret1</string>\n"
    "<int name=\"driver_type\">0</int>\n"
    "</object></storable-file>\n";

namespace {

constexpr int kBusyTries = 20000;

// Until holds(), looked at every millisecond: for where another process waits, which only /proc shows.
// False when the watchdog ran out first.
bool waitUntil(const std::function<bool()>& holds) {
    const testsupport::Stopwatch watch;
    while (!holds()) {
        if (watch.seconds() > testsupport::kWatchdogSeconds) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace

Ctrlserve::Ctrlserve(const CtrlserveStart& start) {
    const std::string prefs =
        start.prefsFrom == PrefsFrom::kSilentStdin ? "/dev/stdin" : home_.file("ctrlserve.rc");
    if (start.prefsFrom == PrefsFrom::kFile) {
        testsupport::writeFile(prefs, start.prefs);
    } else if (start.prefsFrom == PrefsFrom::kFifoNobodyWrites) {
        mkfifo(prefs.c_str(), 0600);
    }
    if (start.withDrives) {
        for (const char* folder :
             {".qorcontrol", ".qorcontrol/drives", ".qorcontrol/drives/c", ".qorcontrol/drives/c/temp"}) {
            mkdir(home_.file(folder).c_str(), 0755);
        }
    }
    int out[2];
    int in[2];
    int err[2];
    // Close-on-exec leaves the child only the copies dup2 makes on descriptors 0 to 2; with the
    // others open it would hold the write end of its own input.
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(in, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        return;
    }
    pid_ = fork();
    if (pid_ == 0) {
        dup2(out[1], STDOUT_FILENO);
        if (start.prefsFrom == PrefsFrom::kSilentStdin) {
            dup2(in[0], STDIN_FILENO);
        }
        if (start.errorPipe) {
            dup2(err[1], STDERR_FILENO);
        }
        setenv("HOME", home_.path().c_str(), 1);
        execl(CTRLSERVE_PATH, "ctrlserve", "--prefs", prefs.c_str(), "--port", "0",
              static_cast<char*>(nullptr));
        // _exit skips the exit handlers and stdio buffers copied from the test process; a failed
        // exec then shows as exit status 127.
        _exit(127);
    }
    // The test's copies of the child's ends must go, or readPort() and errorText() would never see
    // the end of a pipe whose child has died.
    close(out[1]);
    close(in[0]);
    close(err[1]);
    stdin_ = in[1];
    stderr_ = err[0];
    // From the other sources the start never gets as far as the port line, so reading it here
    // would block for good.
    if (start.prefsFrom == PrefsFrom::kFile) {
        readPort(out[0]);
    } else {
        close(out[0]);
    }
}

Ctrlserve::~Ctrlserve() {
    if (pid_ > 0 && !exited_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    close(stdin_);
    close(stderr_);
}

void Ctrlserve::readPort(int out) {
    FILE* output = fdopen(out, "r");
    if (fscanf(output, "ctrlserve: port %d", &port_) != 1) {
        port_ = 0;
    }
    fclose(output);
}

std::unique_ptr<TestClient> Ctrlserve::login(const char* source) {
    auto client = std::make_unique<TestClient>(port_, source);
    client->welcome();
    EXPECT_EQ(client->ask("USER user1 secret1"), "OK: Welcome");
    return client;
}

void Ctrlserve::signal(int signal) const {
    kill(pid_, signal);
}

int Ctrlserve::terminate() {
    signal(SIGTERM);
    return exitStatus();
}

int Ctrlserve::exitStatus() {
    const int status = waitStatus();
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Polling with WNOHANG keeps a hung child from blocking the test. Success reaps the child, so a
// second call finds none, runs to the watchdog and returns -1.
int Ctrlserve::waitStatus() {
    int status = 0;
    const bool ended = waitUntil([this, &status] { return waitpid(pid_, &status, WNOHANG) == pid_; });
    exited_ = exited_ || ended;
    return ended ? status : -1;
}

bool Ctrlserve::waitUntilProc(const char* file, const std::function<bool(const std::string&)>& holds) const {
    const std::string path = "/proc/" + std::to_string(pid_) + "/" + file;
    return waitUntil([&] { return holds(testsupport::readFile(path)); });
}

std::string Ctrlserve::errorText() {
    std::string text;
    char chunk[4096];
    ssize_t n;
    while ((n = read(stderr_, chunk, sizeof chunk)) > 0) {
        text.append(chunk, size_t(n));
    }
    return text;
}

// Through a description of its own, non-blocking, so that ctrlserve's stays blocking.
void Ctrlserve::fillErrorPipe() const {
    // The write end was closed after the fork; opening the pipe anew through /proc gives one from
    // the read end.
    const int filler =
        open(("/proc/self/fd/" + std::to_string(stderr_)).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    // Non-blocking writes of PIPE_BUF bytes go in whole or fail, so the loop ends at the first one
    // that finds no room.
    const std::string page(PIPE_BUF, '#');
    while (write(filler, page.data(), page.size()) > 0) {
    }
    close(filler);
}

bool waitUntilBusy(TestClient& client) {
    for (int i = 0; i < kBusyTries; ++i) {
        if (client.ask("reloadCtrlConfig") == "ERROR: Controller is running") {
            return true;
        }
    }
    return false;
}

}  // namespace ctrltest
