#include "tests/remote/served_machine.h"

#include "control/controller_factory.h"
#include "control/controller_use.h"
#include "platform/clock.h"
#include "tests/remote/ctrlserve_process.h"
#include "tests/support/watchdog.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <thread>

namespace ctrltest {

ServedMachine::ServedMachine(const std::function<void(QorControlPrefs&)>& adjust)
    : drives_("QORCONTROL_DRIVES", folder_.path()) {
    // The Null Driver makes its device marker in drive c's temp folder; without it there is no driver.
    mkdir(folder_.file("c").c_str(), 0755);
    mkdir(folder_.file("c/temp").c_str(), 0755);
    const std::string file = folder_.file("ctrlserve.rc");
    testsupport::writeFile(file, kCtrlservePrefs);
    prefs_.reset(QorControlPrefs::load(file.c_str()));
    if (adjust) {
        adjust(*prefs_);
    }
    setCurrentPrefs(std::shared_ptr<QorControlPrefs>(std::shared_ptr<QorControlPrefs>(), prefs_.get()));
    g_tsc_ticks_per_second = platform::currentClock().rate();
    replaceController(createController(*prefs_).release());
    runner_ = std::make_unique<ServerRunner>();
}

ServedMachine::~ServedMachine() {
    stopServer();
    replaceController(nullptr);  // waits until no command holds it
}

std::unique_ptr<TestClient> ServedMachine::login() {
    auto client = std::make_unique<TestClient>(runner_->port());
    client->welcome();
    EXPECT_EQ(client->ask("USER user1 secret1"), "OK: Welcome");
    return client;
}

bool ServedMachine::beginWait(TestClient& client, const std::string& command) {
    const int before = runner_->server().waitsBegun();
    client.send(command + "\r\n");
    const testsupport::Stopwatch watch;
    while (runner_->server().waitsBegun() == before) {
        if (watch.seconds() > testsupport::kWatchdogSeconds) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace ctrltest
