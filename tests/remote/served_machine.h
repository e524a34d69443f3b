// A controller made as ctrlserve makes it from its preferences file (the Null Driver, unless the test
// adjusts the preferences first), published as g_controller, and a command server on loopback in this
// process, so that a test sees when a wait has begun (CtrlServer::waitsBegun).
#pragma once

#include "config/qorcontrol_prefs.h"
#include "tests/remote/ctrl_server_runner.h"
#include "tests/remote/ctrl_test_client.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/temp_dir.h"

#include <functional>
#include <memory>
#include <string>

namespace ctrltest {

class ServedMachine {
  public:
    // adjust changes the preferences read from the file before the controller is made from them.
    explicit ServedMachine(const std::function<void(QorControlPrefs&)>& adjust = nullptr);
    ~ServedMachine();
    ServedMachine(const ServedMachine&) = delete;
    ServedMachine& operator=(const ServedMachine&) = delete;

    std::unique_ptr<TestClient> login() { return runner_->login(); }
    bool beginWait(TestClient& client, const std::string& command) {
        return runner_->beginWait(client, command);
    }
    // Ends the server's loop (its clients' sockets close) and deletes it.
    void stopServer() { runner_.reset(); }

  private:
    testsupport::TempDir folder_;
    testsupport::ScopedEnv drives_;
    std::unique_ptr<QorControlPrefs> prefs_;
    testsupport::ScopedPrefs previous_;  // gives the process's record back before prefs_ goes
    std::unique_ptr<ServerRunner> runner_;
};

}  // namespace ctrltest
