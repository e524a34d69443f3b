// The command server as plant clients meet it, on ctrlserve run as a user runs it: commands that would
// reach a controller without a driver, and clients that crowd the slots of one address or of the whole
// server. The waits ended while they run are in ctrl_server_wait_ends_test.cpp.
#include "remote/ctrl_server.h"
#include "tests/remote/ctrl_test_client.h"
#include "tests/support/temp_dir.h"
#include "tests/support/watchdog.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using ctrltest::TestClient;

constexpr char kPrefs[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<storable-file><object id=\"0\" class=\"STORABLE-HEADER\"><int name=\"num-objects\">2</int></object>\n"
    "<object id=\"1\" class=\"qorcontrol_prefs\">\n"
    "<string name=\"server_password_a\" index=\"0\">secret1</string>\n"
    "<int name=\"driver_type\">0</int>\n"
    "</object></storable-file>\n";

// ctrlserve under a HOME of its own, its preferences naming the Null Driver: with the folder of the
// device marker the controller has it; without that folder the marker cannot be made and the
// controller has no driver.
class Ctrlserve {
  public:
    explicit Ctrlserve(bool withDrives) {
        const std::string prefs = home_.file("ctrlserve.rc");
        testsupport::writeFile(prefs, kPrefs);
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
        FILE* output = fdopen(out[0], "r");
        if (fscanf(output, "ctrlserve: port %d", &port_) != 1) {
            port_ = 0;
        }
        fclose(output);
    }
    ~Ctrlserve() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Ctrlserve(const Ctrlserve&) = delete;
    Ctrlserve& operator=(const Ctrlserve&) = delete;

    int port() const { return port_; }

    std::unique_ptr<TestClient> login(const char* source = "127.0.0.1") {
        auto client = std::make_unique<TestClient>(port_, source);
        client->welcome();
        EXPECT_EQ(client->ask("USER user1 secret1"), "OK: Welcome");
        return client;
    }

    // SIGTERM, then the exit status once it has ended on its own; -1 when it had not within the watchdog.
    int terminate() {
        kill(pid_, SIGTERM);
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

  private:
    testsupport::TempDir home_;
    pid_t pid_ = -1;
    int port_ = 0;
    bool exited_ = false;
};

}  // namespace

// Each command answers the error instead of ending the program; the server then still serves.
TEST(CtrlServerWaitsNoDriver, CommandsThatWouldReachTheDriverAnswerAnError) {
    struct Case {
        const char* command;
        const char* reply;
    };
    const Case cases[] = {
        {"reset", "ERROR: Unsuported by driver"},
        {"enable", "ERROR: Unsuported by driver"},
        {"disable", "ERROR: Unsuported by driver"},
        {"moveHome", "ERROR: Unsuported by driver"},
        {"arcTo 10 0 0 0 0 0 1 100", "ERROR: Unsuported by driver"},
        {"polyline 2 1 1 0 2 2 0 100", "ERROR: Unsuported by driver"},
        {"polyline6D 1 1 1 0 0 0 0 100", "ERROR: Unsuported by driver"},
        {"scanLine 0 0 0 10 0 0 100 2 1 0", "ERROR: Unsuported by driver"},
        {"waitDigitalInput 5 1 60000", "ERROR: Unsuported by driver"},
        {"waitKey 65 60000", "ERROR: Unsuported by driver"},
        {"reEnableDrives", "ERROR: Unsuported by driver"},
        {"delay 1", "ERROR: Emergency"},  // needs no driver; an uninitialised controller reads as stopped
        {"getEmergency", "ERROR: Emergency"},
    };
    Ctrlserve ctrlserve(false);
    auto client = ctrlserve.login();
    for (const Case& c : cases) {
        EXPECT_EQ(client->ask(c.command), c.reply) << c.command;
    }
    EXPECT_EQ(ctrlserve.terminate(), 0);
}

// Four clients of one address that trickle bytes without logging in make room for a fifth of it.
TEST(CtrlServerWaitsCrowds, ANewcomerOfAnAddressAtItsCapTakesTheOldestStrangersPlace) {
    Ctrlserve ctrlserve(true);
    std::vector<std::unique_ptr<TestClient>> tricklers;
    for (int i = 0; i < 4; ++i) {
        tricklers.push_back(std::make_unique<TestClient>(ctrlserve.port(), "127.0.0.7"));
        tricklers.back()->welcome();
        tricklers.back()->send("USE");  // half a login: not silent
    }
    auto newcomer = ctrlserve.login("127.0.0.7");
    EXPECT_EQ(newcomer->ask("lock"), "OK: Controller locked");
    EXPECT_EQ(tricklers[0]->readUntilClosed(), 0);  // the oldest went
}

// Idle clients, more than the server has slots for, reconnect as soon as they are dropped; a good client
// that tries again when it is turned away still gets in and logs in. The crowd is as large as the server
// holds and queues (its slots and its listen backlog, the good client's place in it kept), so every
// connect is answered by the server, never left to the kernel's own retries, which a loaded machine
// stretches; and the good client begins once the crowd holds every slot, when an idler is turned away.
TEST(CtrlServerWaitsCrowds, IdlersFillingTheSlotsAndTheQueueDoNotKeepAGoodClientOut) {
    constexpr int kIdlers = CtrlServer::kMaxConnections + CtrlServer::kListenBacklog - 1;
    constexpr int kPerAddress = 4;
    Ctrlserve ctrlserve(true);
    std::atomic<bool> attacking{true};
    std::atomic<bool> turnedAway{false};
    std::vector<std::thread> idlers;
    for (int i = 0; i < kIdlers; ++i) {
        const std::string source = "127.0.1." + std::to_string(1 + i / kPerAddress);
        idlers.emplace_back([&, source] {
            while (attacking) {
                TestClient idle(ctrlserve.port(), source.c_str());
                if (idle.readUntilClosed() == 0) {
                    turnedAway = true;  // closed before its welcome: no slot was free
                }
            }
        });
    }
    const testsupport::Stopwatch watch;
    while (!turnedAway && watch.seconds() < testsupport::kWatchdogSeconds) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(turnedAway);
    bool loggedIn = false;
    while (!loggedIn && watch.seconds() < testsupport::kWatchdogSeconds) {
        TestClient good(ctrlserve.port());
        loggedIn = good.line().rfind("Welcome", 0) == 0 && !good.line().empty() &&
                   good.ask("USER user1 secret1") == "OK: Welcome";
    }
    EXPECT_TRUE(loggedIn);
    attacking = false;
    EXPECT_EQ(ctrlserve.terminate(), 0);
    for (std::thread& idler : idlers) {
        idler.join();
    }
}
