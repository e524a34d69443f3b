// The shared-area client against fake_master.py: the script the test wrote last answers every
// command, and log() gives each command the fake read with the times it came and its reply left.
#pragma once

#include "remote/remote_shared_area_client.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/python_peer.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace sharedareatest {

struct MasterLogLine {
    double came = 0, left = 0;  // left -1 when the fake stayed silent
    std::string command;
};

// Head 1's client of the master on 127.0.0.1 at port, logged in as user1.
inline std::unique_ptr<RemoteSharedAreaClient> headOneClient(const std::string& port,
                                                             CtrlClientTimeouts timeouts) {
    RemoteSharedAreaSettings settings;
    settings.head_id = 1;
    settings.host = "127.0.0.1";
    settings.port = std::stoi(port);
    settings.user = "user1";
    settings.password = "secret1";
    settings.timeouts = timeouts;
    return std::make_unique<RemoteSharedAreaClient>(settings);
}

class SharedAreaClientPeer : public ::testing::Test {
  protected:
    SharedAreaClientPeer() {
        prefs_->limit_min = {0, 0, 0};
        prefs_->limit_max = {1000, 1000, 0};
        script("");
        startMaster("0");
    }

    void startMaster(const std::string& port) {
        master_.reset();
        master_.emplace("tests/remote/fake_master.py", std::vector<std::string>{script_, log_, "110", port});
        ASSERT_FALSE(master_->port().empty()) << "the fake master did not start";
    }

    void script(const std::string& text) { ASSERT_TRUE(testsupport::writeFile(script_, text)); }

    // Head 1, logged in as user1, short limits so a silent master costs little.
    std::unique_ptr<RemoteSharedAreaClient> client(CtrlClientTimeouts timeouts = {2000, 1000}) {
        return headOneClient(master_->port(), timeouts);
    }

    std::vector<MasterLogLine> log() const {
        std::vector<MasterLogLine> result;
        std::istringstream text(testsupport::readFile(log_));
        for (std::string line; std::getline(text, line);) {
            std::istringstream fields(line);
            MasterLogLine entry;
            fields >> entry.came >> entry.left;
            std::getline(fields >> std::ws, entry.command);
            result.push_back(entry);
        }
        return result;
    }

    std::vector<std::string> commands() const {
        std::vector<std::string> result;
        for (const MasterLogLine& entry : log()) {
            result.push_back(entry.command);
        }
        return result;
    }

    void clearLog() { ASSERT_TRUE(testsupport::writeFile(log_, "")); }

    testsupport::ScopedPrefs prefs_;
    testsupport::TempDir dir_;
    std::string script_ = dir_.file("script.txt");
    std::string log_ = dir_.file("log.txt");
    std::optional<testsupport::PythonPeer> master_;
};

}  // namespace sharedareatest
