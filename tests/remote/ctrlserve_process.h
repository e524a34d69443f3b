// ctrlserve run as a user runs it, for the tests of the server's waits and admission: under a HOME of
// its own, its preferences naming the Null Driver. With the folder of the device marker the controller
// has it; without that folder the marker cannot be made and the controller has no driver.
#pragma once

#include "tests/remote/ctrl_test_client.h"
#include "tests/support/temp_dir.h"

#include <sys/types.h>

#include <memory>

namespace ctrltest {

// A preferences file as ctrlserve's user writes one: an account (user1, secret1), the Null Driver, the
// rest as a file without them reads.
extern const char kCtrlservePrefs[];

class Ctrlserve {
  public:
    explicit Ctrlserve(bool withDrives);
    ~Ctrlserve();
    Ctrlserve(const Ctrlserve&) = delete;
    Ctrlserve& operator=(const Ctrlserve&) = delete;

    int port() const { return port_; }
    // A client from source that has read the welcome and logged in as user1.
    std::unique_ptr<TestClient> login(const char* source = "127.0.0.1");
    // SIGTERM, then the exit status once it has ended on its own; -1 when it had not within the watchdog.
    int terminate();

  private:
    testsupport::TempDir home_;
    pid_t pid_ = -1;
    int port_ = 0;
    bool exited_ = false;
};

// Asks reloadCtrlConfig until it is refused as busy: then another client's command holds the controller.
bool waitUntilBusy(TestClient& client);

}  // namespace ctrltest
