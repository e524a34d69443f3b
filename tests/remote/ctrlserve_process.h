// ctrlserve run as a user runs it, for the tests of the server's waits and admission: under a HOME of
// its own, its preferences naming the Null Driver. With the folder of the device marker the controller
// has it; without that folder the marker cannot be made and the controller has no driver.
#pragma once

#include "tests/remote/ctrl_test_client.h"
#include "tests/support/temp_dir.h"

#include <sys/types.h>

#include <memory>
#include <string>

namespace ctrltest {

// A preferences file as ctrlserve's user writes one: an account (user1, secret1), the Null Driver, the
// rest as a file without them reads.
extern const char kCtrlservePrefs[];

class Ctrlserve {
  public:
    // With signalWhileStarting (0: none), its preferences come through a FIFO: the signal is sent once
    // ctrlserve has opened it, while its start waits there for them, and they come after it.
    explicit Ctrlserve(bool withDrives, int signalWhileStarting = 0);
    ~Ctrlserve();
    Ctrlserve(const Ctrlserve&) = delete;
    Ctrlserve& operator=(const Ctrlserve&) = delete;

    // The port it printed once its server was made; 0 when it printed none.
    int port() const { return port_; }
    // A client from source that has read the welcome and logged in as user1.
    std::unique_ptr<TestClient> login(const char* source = "127.0.0.1");
    // SIGTERM, then its exitStatus().
    int terminate();
    // The exit status once it has ended on its own; -1 when it had not within the watchdog.
    int exitStatus();

  private:
    void signalThenSendPrefs(const std::string& prefs, int signal) const;

    testsupport::TempDir home_;
    pid_t pid_ = -1;
    int port_ = 0;
    bool exited_ = false;
};

// Asks reloadCtrlConfig until it is refused as busy: then another client's command holds the controller.
bool waitUntilBusy(TestClient& client);

}  // namespace ctrltest
