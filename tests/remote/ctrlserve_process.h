// ctrlserve run as a user runs it, for the tests of the server's waits and admission: under a HOME of
// its own, its preferences naming the Null Driver. With the folder of the device marker the controller
// has it; without that folder the marker cannot be made and the controller has no driver.
#pragma once

#include "tests/remote/ctrl_test_client.h"
#include "tests/support/temp_dir.h"

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>

namespace ctrltest {

// A preferences file as ctrlserve's user writes one: an account (user1, secret1), the Null Driver, the
// rest as a file without them reads.
extern const char kCtrlservePrefs[];

// Where its preferences come from: a file, or a source that never sends them, where its start waits
// for good: a FIFO nobody opens to write, or its standard input, a pipe the test holds and never writes.
enum class PrefsFrom { kFile, kFifoNobodyWrites, kSilentStdin };

struct CtrlserveStart {
    bool withDrives = false;
    PrefsFrom prefsFrom = PrefsFrom::kFile;
    std::string prefs = kCtrlservePrefs;  // the file's text
    // Its standard error stream a pipe the test holds (errorText(), fillErrorPipe()) rather than the test's.
    bool errorPipe = false;
};

class Ctrlserve {
  public:
    explicit Ctrlserve(bool withDrives) : Ctrlserve(CtrlserveStart{withDrives}) {}
    // Its port is read once its server is made, when its preferences come from a file.
    explicit Ctrlserve(const CtrlserveStart& start);
    ~Ctrlserve();
    Ctrlserve(const Ctrlserve&) = delete;
    Ctrlserve& operator=(const Ctrlserve&) = delete;

    // The port it printed once its server was made; 0 when it printed none.
    int port() const { return port_; }
    // A client from source that has read the welcome and logged in as user1.
    std::unique_ptr<TestClient> login(const char* source = "127.0.0.1");
    void signal(int signal) const;
    // SIGTERM, then its exitStatus().
    int terminate();
    // The exit status once it has ended on its own; -1 when it had not within the watchdog, or a signal
    // ended it.
    int exitStatus();
    // The status waitpid gave once it ended; -1 when it had not within the watchdog.
    int waitStatus();
    // Until holds() is true of its main thread's /proc/PID/<file> (its wait channel, its system call):
    // where another process waits, which only /proc shows. False when the watchdog ran out first.
    bool waitUntilProc(const char* file, const std::function<bool(const std::string&)>& holds) const;
    // What it wrote on its error pipe, read until it closes.
    std::string errorText();
    // Fills its error pipe, which the test never reads: a write there then waits for good.
    void fillErrorPipe() const;

  private:
    void readPort(int out);

    testsupport::TempDir home_;
    pid_t pid_ = -1;
    int port_ = 0;
    bool exited_ = false;
    int stdin_ = -1;   // the write end of its silent standard input
    int stderr_ = -1;  // the read end of its error pipe
};

// Asks reloadCtrlConfig until it is refused as busy: then another client's command holds the controller.
[[nodiscard]] bool waitUntilBusy(TestClient& client);

}  // namespace ctrltest
