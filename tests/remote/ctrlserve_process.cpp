#include "tests/remote/ctrlserve_process.h"

#include "tests/support/watchdog.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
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

std::string procFile(pid_t pid, const char* name) {
    return testsupport::readFile("/proc/" + std::to_string(pid) + "/" + name);
}

// Its first thread waits in a read.
bool sleepsInRead(pid_t pid) {
    return procFile(pid, "syscall").rfind(std::to_string(SYS_read) + " ", 0) == 0;
}

// The signal was sent to it, and it has neither taken it yet nor ended.
bool signalPending(pid_t pid, int signal) {
    const std::string status = procFile(pid, "status");
    const size_t at = status.find("ShdPnd:");
    return at != std::string::npos && status.find("State:\tZ") == std::string::npos &&
           ((std::stoull(status.substr(at + strlen("ShdPnd:")), nullptr, 16) >> (signal - 1)) & 1) != 0;
}

}  // namespace

Ctrlserve::Ctrlserve(bool withDrives, int signalWhileStarting) {
    const std::string prefs = home_.file("ctrlserve.rc");
    if (signalWhileStarting != 0) {
        mkfifo(prefs.c_str(), 0600);
    } else {
        testsupport::writeFile(prefs, kCtrlservePrefs);
    }
    if (withDrives) {
        for (const char* folder :
             {".qorcontrol", ".qorcontrol/drives", ".qorcontrol/drives/c", ".qorcontrol/drives/c/temp"}) {
            mkdir(home_.file(folder).c_str(), 0755);
        }
    }
    int out[2];
    if (pipe(out) != 0) {
        return;
    }
    pid_ = fork();
    if (pid_ == 0) {
        dup2(out[1], STDOUT_FILENO);
        setenv("HOME", home_.path().c_str(), 1);
        execl(CTRLSERVE_PATH, "ctrlserve", "--prefs", prefs.c_str(), "--port", "0",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    if (signalWhileStarting != 0) {
        signalThenSendPrefs(prefs, signalWhileStarting);
    }
    FILE* output = fdopen(out[0], "r");
    if (fscanf(output, "ctrlserve: port %d", &port_) != 1) {
        port_ = 0;
    }
    fclose(output);
}

Ctrlserve::~Ctrlserve() {
    if (pid_ > 0 && !exited_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

std::unique_ptr<TestClient> Ctrlserve::login(const char* source) {
    auto client = std::make_unique<TestClient>(port_, source);
    client->welcome();
    EXPECT_EQ(client->ask("USER user1 secret1"), "OK: Welcome");
    return client;
}

// The open returns once ctrlserve has opened the FIFO to read it: by then it has set its signal handlers.
// The signal comes while it waits in the read of its preferences, the call a signal interrupts, and they
// come once it has taken the signal, so that the read cannot end with them instead.
void Ctrlserve::signalThenSendPrefs(const std::string& prefs, int signal) const {
    const int fifo = open(prefs.c_str(), O_WRONLY | O_CLOEXEC);
    EXPECT_TRUE(waitUntil([this] { return sleepsInRead(pid_); }));
    kill(pid_, signal);
    EXPECT_TRUE(waitUntil([this, signal] { return !signalPending(pid_, signal); }));
    EXPECT_EQ(write(fifo, kCtrlservePrefs, strlen(kCtrlservePrefs)), ssize_t(strlen(kCtrlservePrefs)));
    close(fifo);
}

int Ctrlserve::terminate() {
    kill(pid_, SIGTERM);
    return exitStatus();
}

int Ctrlserve::exitStatus() {
    const testsupport::Stopwatch watch;
    int status = 0;
    while (watch.seconds() < testsupport::kWatchdogSeconds) {
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            exited_ = true;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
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
