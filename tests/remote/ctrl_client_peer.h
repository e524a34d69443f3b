// The command client against fake_ctrl_server.py: each connection plays the script the test wrote
// last (after the two welcome lines), and every line the fake read is in lines().
#pragma once

#include "remote/ctrl_client.h"
#include "tests/support/python_peer.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace ctrltest {

struct ClientCloser {
    void operator()(CtrlClient* client) const { CtrlClient::close(client); }
};
using ClientPtr = std::unique_ptr<CtrlClient, ClientCloser>;

class CtrlClientPeer : public ::testing::Test {
  protected:
    static constexpr const char* kWelcome =
        "Welcome to qorcontrol version 1.0\\r\\nVantrel CNC command server\\r\\n";

    void SetUp() override { ASSERT_FALSE(peer_.port().empty()) << "the fake did not start"; }

    // A client of a connection that plays the steps; replies wait at most 20 s unless told.
    ClientPtr connect(const std::vector<std::string>& steps, CtrlClientTimeouts timeouts = {0, 20000},
                      bool welcome = true) {
        std::string script = welcome ? std::string("send ") + kWelcome + "\n" : "";
        for (const std::string& step : steps) {
            script += step + "\n";
        }
        EXPECT_TRUE(testsupport::writeFile(script_, script));
        return ClientPtr(CtrlClient::connect("127.0.0.1", std::stoi(peer_.port()), timeouts));
    }

    // The lines read so far, each with its line end shown as \r\n.
    std::vector<std::string> lines() const {
        std::vector<std::string> result;
        std::istringstream text(testsupport::readFile(record_));
        for (std::string line; std::getline(text, line);) {
            result.push_back(line);
        }
        return result;
    }

    testsupport::TempDir dir_;
    std::string script_ = dir_.file("script.txt");
    std::string record_ = dir_.file("record.txt");
    testsupport::PythonPeer peer_{"tests/remote/fake_ctrl_server.py", {script_, record_, "110"}};
};

// A client call's result as the tests compare it, with what it read.
inline std::string ok(bool result) {
    return result ? "true" : "false";
}

}  // namespace ctrltest
