// The command server over loopback clients: welcome, login, address rules, the lock and the busy
// check, how lines are cut from the byte stream, and the bounds that keep one client from stalling or
// exhausting the others.
#include "remote/ctrl_server.h"
#include "control/controller.h"
#include "tests/remote/ctrl_server_runner.h"
#include "tests/remote/ctrl_test_client.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/control/virtual_clock.h"
#include "tests/support/control/work_marks.h"
#include "tests/support/program/recording_controller.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>

using ctrltest::ServerRunner;
using ctrltest::TestClient;

namespace {

// Gives each test its own preferences, a virtual clock and two accounts, but no server yet. The
// server starts on the first call of server(), directly or through connect() or loggedIn(),
// because a runner reads the preferences when it is made. A test therefore changes accounts,
// address rules or log settings first and connects afterwards. A test that needs several settings
// in turn makes a ServerRunner of its own for each.
class CtrlServerTest : public ::testing::Test {
  protected:
    CtrlServerTest() {
        setAccount(0, "user1", "secret1");
        setAccount(1, "user2", "secret2");
    }

    // Copies without a length check, so name and password must fit the preference arrays. A server
    // already made is not meant to see the change.
    void setAccount(int index, const char* name, const char* password) {
        strcpy(prefs_->server_username_a[index], name);
        strcpy(prefs_->server_password_a[index], password);
    }

    // Address and mask pairs as dotted text, copied unparsed, so that a test can also pass text
    // that is no address.
    void setRules(const char* allowAddr, const char* allowMask, const char* denyAddr, const char* denyMask,
                  bool allowFirst) {
        strcpy(prefs_->server_allow_addr, allowAddr);
        strcpy(prefs_->server_allow_mask, allowMask);
        strcpy(prefs_->server_deny_addr, denyAddr);
        strcpy(prefs_->server_deny_mask, denyMask);
        prefs_->server_allow_first = allowFirst;
    }

    // The server, made from the preferences as they are at the first call.
    ServerRunner& server() {
        if (!runner_) {
            runner_ = std::make_unique<ServerRunner>();
        }
        return *runner_;
    }

    // Takes the welcome off the stream, so that the next line read is the reply to the test's
    // first command. The source address lets one machine appear as several clients, as the address
    // rules and the login block need.
    std::unique_ptr<TestClient> connect(const char* source = "127.0.0.1") {
        auto client = std::make_unique<TestClient>(server().port(), source);
        client->welcome();
        return client;
    }

    // The account is the name and password as they follow USER, separated by a blank. A refused
    // login fails the test but still returns the client.
    std::unique_ptr<TestClient> loggedIn(const char* account = "user1 secret1") {
        auto client = connect();
        EXPECT_EQ(client->ask(std::string("USER ") + account), "OK: Welcome");
        return client;
    }

    // The order matters: members are destroyed in reverse, so runner_ goes first and joins the
    // server's thread while the preferences and the clock still exist.
    testsupport::ScopedPrefs prefs_;
    testsupport::VirtualClock clock_;
    std::unique_ptr<ServerRunner> runner_;
};

// g_controller for one test.
class ScopedController {
  public:
    // Does not own the controller. Declare it after the controller, so that g_controller is null
    // again before the controller is destroyed. The destructor sets null rather than restoring an
    // earlier pointer, so two of these must not be nested.
    explicit ScopedController(QorControl* controller) { g_controller = controller; }
    ~ScopedController() { g_controller = nullptr; }
};

TEST_F(CtrlServerTest, WelcomesEveryClientWithTwoCrLfLinesNamingProgramVersionAndMaker) {
    TestClient client(server().port());
    const std::vector<std::string> welcome = client.welcome();
    EXPECT_EQ(welcome[0], "Welcome to qorcontrol version 8.0.4\r\n");
    EXPECT_EQ(welcome[1], std::string(kCtrlMakerLine) + "\r\n");
    // The comparison with the constant would still hold if the constant's text changed; this one
    // ties the line to a literal.
    EXPECT_NE(welcome[1].find("Vantrel"), std::string::npos);
}

TEST_F(CtrlServerTest, LoginCases) {
    // A stored password of "*" matches nothing, not even a client that sends "*" itself, which the
    // user3 case checks.
    setAccount(2, "user3", "*");
    struct Exchange {
        const char* send;
        const char* reply;  // null: the server closes the connection
    };
    // Command words are read in either case, names and passwords exactly. A failed USER also ends
    // a login that was in force, as the case with "wrong" shows. The third refused login on a
    // connection is still answered, and then the connection is closed.
    const std::vector<std::vector<Exchange>> cases = {
        {{"lock", "ERROR: Not logged in"}},
        {{"user user1 secret1", "OK: Welcome"}, {"LOCK", "OK: Controller locked"}},
        {{"USER", "ERROR: Invalid username"}},
        {{"USER user1", "ERROR: Invalid password"}},
        {{"USER user1 SECRET1", "ERROR: Invalid Login"}, {"lock", "ERROR: Not logged in"}},
        {{"USER User1 secret1", "ERROR: Invalid Login"}},
        {{"USER user3 *", "ERROR: Invalid Login"}},
        {{"USER user2 secret1", "ERROR: Invalid Login"}},
        {{"USER user1 secret1", "OK: Welcome"},
         {"USER user1 wrong", "ERROR: Invalid Login"},
         {"lock", "ERROR: Not logged in"}},
        {{"USER user2 secret2", "OK: Welcome"},
         {"move", "ERROR: Invalid Command !"},
         {"GETRELATIVESPEED", "OK: Relative Speed = 100"}},
        {{"exit", "OK: ByeBye"}, {"lock", nullptr}},
        {{"USER a b", "ERROR: Invalid Login"},
         {"USER a b", "ERROR: Invalid Login"},
         {"USER a b", "ERROR: Invalid Login"},
         {"lock", nullptr}},
    };
    // A new connection for each case keeps login state and refusals from carrying over. The server
    // and the source address stay the same: five logins have been refused by the time user2 logs
    // in, and that few must not block the address.
    for (size_t i = 0; i < cases.size(); ++i) {
        auto client = connect();
        for (const Exchange& exchange : cases[i]) {
            if (exchange.reply) {
                EXPECT_EQ(client->ask(exchange.send), exchange.reply)
                    << "case " << i << ": " << exchange.send;
            } else {
                client->send(std::string(exchange.send) + "\r\n");
                EXPECT_GE(client->readUntilClosed(), 0) << "case " << i;
            }
        }
    }
}

TEST_F(CtrlServerTest, TheDefaultAccountsAdmitNobody) {
    setAccount(0, "user1", "*");  // back to the defaults
    setAccount(1, "user2", "*");
    auto client = connect();
    // Both refusals fit on one connection, since only a third would close it.
    for (int account = 1; account <= 2; ++account) {
        const std::string user = "user" + std::to_string(account);
        EXPECT_EQ(client->ask("USER " + user + " *"), "ERROR: Invalid Login");
    }
}

// allow 127.0.0.2/31 admits .2 and .3; deny 127.0.0.1 with mask .249 refuses .1, .3, .5 and .7:
// .2 matches allow only, .3 both, .4 neither, .5 deny only.
TEST_F(CtrlServerTest, AddressRulesAdmitOrRefuseBeforeAnyWelcome) {
    struct Case {
        bool allowFirst;
        const char* source;
        bool admitted;
    };
    // With allow first, an address is refused only when it matches deny and not allow, so .3
    // (both) and .4 (neither) get in. Otherwise it is admitted only when it matches allow and not
    // deny, so both are refused. For the deny mask, 5 & 249 is 1 and matches, while 4 & 249 is 0
    // and does not.
    const Case cases[] = {
        {true, "127.0.0.2", true},   {true, "127.0.0.5", false},  {true, "127.0.0.3", true},
        {true, "127.0.0.4", true},   {false, "127.0.0.2", true},  {false, "127.0.0.5", false},
        {false, "127.0.0.3", false}, {false, "127.0.0.4", false},
    };
    for (bool allowFirst : {true, false}) {
        setRules("127.0.0.2", "255.255.255.254", "127.0.0.1", "255.255.255.249", allowFirst);
        // A runner for each order of the rules, because server() would keep the one made with the
        // first.
        ServerRunner runner;
        for (const Case& c : cases) {
            if (c.allowFirst != allowFirst) {
                continue;
            }
            TestClient client(runner.port(), c.source);
            if (c.admitted) {
                EXPECT_EQ(client.line(), "Welcome to qorcontrol version 8.0.4\r\n") << c.source;
            } else {
                // Zero bytes: the refused client sees not even a part of the welcome.
                EXPECT_EQ(client.readUntilClosed(), 0) << c.source << " allow first " << allowFirst;
            }
        }
    }
}

TEST_F(CtrlServerTest, AnUnreadableAddressRuleAdmitsNobody) {
    for (const char* badMask : {"255.255.255", "any", ""}) {
        setRules("0.0.0.0", badMask, "255.255.255.255", "255.255.255.255", true);
        ServerRunner runner;
        TestClient client(runner.port());
        EXPECT_EQ(client.readUntilClosed(), 0) << badMask;
    }
}

TEST_F(CtrlServerTest, LockCasesAndTheBusyCheckWhileTheControllerRuns) {
    testsupport::RecordingController controller;
    ScopedController installed(&controller);
    auto a = loggedIn("user1 secret1");
    auto b = loggedIn("user2 secret2");
    struct Step {
        TestClient* client;
        bool running;
        const char* send;
        const char* reply;
    };
    // The steps build on each other, as the lock carries over from one to the next. For lock, the
    // busy check comes before the holder check: b is told that the controller is running although
    // user1 holds the lock. unlock has no busy check, so a can release while the controller runs,
    // and unlocking a free lock also succeeds.
    const Step steps[] = {
        {a.get(), false, "lock", "OK: Controller locked"},
        {a.get(), false, "lock", "OK: Controller already locked"},
        {b.get(), false, "lock", "ERROR: Controller locked by user 'user1'"},
        {b.get(), false, "unlock", "ERROR: Controller locked by user 'user1'"},
        {b.get(), true, "lock", "ERROR: Controller is running"},
        {b.get(), true, "moveTo 1 2", "ERROR: Controller is running"},
        {b.get(), true, "getRelativeSpeed", "OK: Relative Speed = 100"},  // no busy check
        {a.get(), true, "unlock", "OK: Controller unlocked"},
        {a.get(), true, "lock", "ERROR: Controller is running"},
        {b.get(), false, "unlock", "OK: Controller unlocked"},
        {b.get(), false, "lock", "OK: Controller locked"},
        {a.get(), false, "lock", "ERROR: Controller locked by user 'user2'"},
    };
    for (const Step& step : steps) {
        // Set before the command is sent; as ask waits for the reply, the mark cannot change under
        // a command still being answered.
        testsupport::markWork(controller, controller.running, step.running);
        EXPECT_EQ(step.client->ask(step.send), step.reply) << step.send;
    }
    EXPECT_EQ(b->ask("exit"), "OK: ByeBye");  // the holder leaves (a closed socket: the 33rd client's test)
    EXPECT_EQ(a->ask("lock"), "OK: Controller locked");
}

TEST_F(CtrlServerTest, ArgumentsSplitAtEverySeparatorAndReadAsTheCLibraryReads) {
    // run() is never called, so no server thread shares the token position that firstToken sets
    // and the next calls move on.
    CtrlServer server(0, "127.0.0.1");
    char line[] = "cmd 1,2;3\t4 x nan 1.5e3,,;\r\n";
    EXPECT_STREQ(server.firstToken(line), "cmd");
    int numbers[5] = {};
    // The fifth token is "x": text that is no number still counts as an argument and reads as 0,
    // so nextInt returns true.
    for (int& number : numbers) {
        EXPECT_TRUE(server.nextInt(number));
    }
    EXPECT_EQ(std::vector<int>(numbers, numbers + 5), (std::vector<int>{1, 2, 3, 4, 0}));
    double value = 0;
    EXPECT_TRUE(server.nextDouble(value));
    EXPECT_TRUE(std::isnan(value));
    EXPECT_TRUE(server.nextDouble(value));
    EXPECT_EQ(value, 1500);
    // Only separators are left after 1.5e3, and a run of them makes no empty arguments. The call
    // reports false and leaves the value at 1500.
    EXPECT_FALSE(server.nextDouble(value));
    EXPECT_EQ(value, 1500);
    char blanks[] = " \t ,; ";
    EXPECT_EQ(server.firstToken(blanks), nullptr);
}

// A delay that takes its time in earnest, for a client slower than any answer a test waits for.
class SleepingController : public testsupport::RecordingController {
  public:
    // Sets started before sleeping, so a test that sees it knows the delay is under way. The sleep
    // is in real time, whatever the fixture's virtual clock says.
    void delay(double milliseconds) override {
        started = true;
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(milliseconds));
    }
    // Atomic because the server's side writes it while the test's thread polls it.
    std::atomic<bool> started{false};
};

// The other client is answered while a third one's three-second delay still runs: a server that
// waited for the rest of the slow line would send the delay's reply, which comes first in its slots,
// before it. The other's command is one without the busy check, which would wait for the delay.
TEST_F(CtrlServerTest, APartialLineWaitsWithoutStallingOtherClients) {
    SleepingController controller;
    ScopedController installed(&controller);
    // The order of the logins matters: the delaying client must take the earlier slot, so that a
    // stalled server would send its reply before the other client's.
    auto delaying = loggedIn();
    auto slow = loggedIn();
    auto other = loggedIn("user2 secret2");
    delaying->send("delay 3000\r\n");
    while (!controller.started) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    slow->send("hel");
    EXPECT_EQ(other->ask("getRelativeSpeed"), "OK: Relative Speed = 100");
    // Checks the test's own premise: had the three seconds already passed, the other client's
    // answer would prove nothing.
    EXPECT_TRUE(delaying->nothingPending()) << "the delay ended before the other client's answer came";
    EXPECT_TRUE(slow->nothingPending());
    // Completes "hel" to "help"; the version line in reply shows that the two pieces were joined
    // into one command.
    slow->send("p\n");
    EXPECT_EQ(slow->line(), "qorcontrol version 8.0.4\r\n");
    EXPECT_EQ(delaying->line(), "OK: Delay\r\n");
}

TEST_F(CtrlServerTest, LinesEndAtLfWithOrWithoutCrAndAreAnsweredInOrder) {
    auto client = loggedIn();
    client->send("x");  // a first receive of one byte is a line
    EXPECT_EQ(client->line(), "ERROR: Invalid Command !\r\n");
    // One send with three commands and mixed line ends. It leaves the lock held, so the next
    // unlock has something to release.
    client->send("lock\r\nunlock\nlock\r\n");
    EXPECT_EQ(client->lines(3),
              (std::vector<std::string>{"OK: Controller locked\r\n", "OK: Controller unlocked\r\n",
                                        "OK: Controller locked\r\n"}));
    // Any reply to the blanks would arrive first and be read in place of the unlock's.
    client->send("   \r\nunlock\n");  // a line of blanks gets no reply
    EXPECT_EQ(client->line(), "OK: Controller unlocked\r\n");
}

TEST_F(CtrlServerTest, APostRequestIsHeldToItsClosingBraceAndRefusedOnce) {
    auto client = loggedIn();
    client->send("POST /job HTTP/1.1\r\nContent-Length: 9\r\n\r\n{\"a\": 1,");
    // Neither the line break inside the body nor the stated length ends the request: the body is
    // 16 bytes against a Content-Length of 9, and a cut at 9 would leave "b" behind as a command
    // of its own. No line end follows the brace.
    client->send("\n\"b\": 2}");
    EXPECT_EQ(client->line(), "ERROR: Invalid Command !\r\n");
    // A second refusal, for a header line say, would be read here instead of the lock's reply.
    EXPECT_EQ(client->ask("lock"), "OK: Controller locked");
}

TEST_F(CtrlServerTest, LongLinesAreServedUpToTheReceiveBufferAndBeyondItCloseOnlyTheirConnection) {
    auto client = loggedIn();
    // The 6 stands for the four letters of lock and the CR LF, making a line of 100000 bytes in
    // all. The commas are separators, so lock still sees no arguments.
    EXPECT_EQ(client->ask("lock" + std::string(100000 - 6, ',')), "OK: Controller locked");
    auto flooding = loggedIn("user2 secret2");
    // No line end at all, so the server can never cut a command from it and has to give up the
    // connection.
    flooding->send(std::string(600000, 'a'));
    EXPECT_GE(flooding->readUntilClosed(), 0);
    // The first client still holds its lock, so neither its connection nor its state suffered from
    // the flood.
    EXPECT_EQ(client->ask("unlock"), "OK: Controller unlocked");
}

TEST_F(CtrlServerTest, ThirtyTwoClientsLockAndUnlockInTurnNeverTwoHolders) {
    constexpr int kPairs = 200;
    std::vector<std::unique_ptr<TestClient>> clients;
    // Fills every slot, with the two accounts alternating, so clients of the same user compete for
    // the lock as well.
    for (int i = 0; i < CtrlServer::kMaxConnections; ++i) {
        clients.push_back(loggedIn(i % 2 ? "user2 secret2" : "user1 secret1"));
    }
    std::atomic<int> holders{0};
    std::atomic<int> faults{0};
    std::atomic<int> grants{0};
    std::vector<std::thread> threads;
    for (auto& client : clients) {
        threads.emplace_back([&, c = client.get()] {
            for (int pair = 0; pair < kPairs; ++pair) {
                const std::string locked = c->ask("lock");
                const bool granted = locked == "OK: Controller locked";
                // fetch_add returns the count before the addition, so anything but 0 means that
                // another client was granted the lock and has not yet given it up.
                if (granted && holders.fetch_add(1) != 0) {
                    ++faults;
                }
                // A client not granted the lock must be told that a user holds it; any other reply
                // counts as a fault.
                faults += !granted && locked.rfind("ERROR: Controller locked by user 'user", 0) != 0;
                if (granted) {
                    ++grants;
                    --holders;  // before the unlock is sent: nobody else can be granted before it
                }
                // A refused client asks too. By then the lock may be free, which answers as
                // unlocked, or held by another, which answers with an error, and both are right. A
                // granted client must get the plain success.
                const std::string unlocked = c->ask("unlock");
                faults += granted ? unlocked != "OK: Controller unlocked"
                                  : unlocked.rfind("OK: Controller unlocked", 0) != 0 &&
                                        unlocked.rfind("ERROR: Controller locked by user", 0) != 0;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(faults, 0);
    // Without this, a server that refused every lock would pass.
    EXPECT_GT(grants, 0);
}

TEST_F(CtrlServerTest, TheThirtyThirdClientIsWelcomedOnlyWhenASlotFrees) {
    std::vector<std::unique_ptr<TestClient>> clients;
    for (int i = 0; i < CtrlServer::kMaxConnections; ++i) {
        clients.push_back(loggedIn());
    }
    TestClient waiting(server().port());
    ASSERT_TRUE(waiting.connected());  // in the listen queue
    EXPECT_EQ(clients[0]->ask("lock"), "OK: Controller locked");
    // These two answers also show that the server has kept working since the extra client
    // connected, so the silence checked next is not just a server that has yet to look.
    EXPECT_EQ(clients[1]->ask("lock"), "ERROR: Controller locked by user 'user1'");
    EXPECT_TRUE(waiting.nothingPending());
    clients[0]->close();
    EXPECT_EQ(waiting.line(), "Welcome to qorcontrol version 8.0.4\r\n");
    // The welcome read above shows that the closed client's slot was given up, so its lock must be
    // gone by now.
    EXPECT_EQ(clients[1]->ask("lock"), "OK: Controller locked");  // the closed holder's lock went
}

TEST_F(CtrlServerTest, AClientThatNeverReadsItsRepliesIsClosedAndOthersGoOn) {
    auto reader = loggedIn("user2 secret2");
    auto deaf = loggedIn();
    std::string helps;
    for (int i = 0; i < 10000; ++i) {
        helps += "help\n";
    }
    deaf->send(helps);
    EXPECT_EQ(reader->ask("lock"), "OK: Controller locked");
    // The deaf client never reads, so its replies pile up past the queue's bound and the server closes
    // it; a further line then meets the closed socket. Reading here would let a server that keeps up
    // answer everything, and the close would depend on who was faster. The kernel's buffers take
    // megabytes of lines before a send waits, so a busy server may close long after any fixed count.
    bool closed = false;
    // Bounds the loop in real time, so a server that never closes the client fails the expectation
    // below instead of hanging the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!closed && std::chrono::steady_clock::now() < deadline) {
        closed = !deaf->send("help\n");
    }
    EXPECT_TRUE(closed);
    EXPECT_EQ(reader->ask("unlock"), "OK: Controller unlocked");
}

TEST_F(CtrlServerTest, AClientNotLoggedInAfterThirtySecondsIsClosed) {
    auto idle = connect();
    auto user = loggedIn();
    // Both clients connected before the jump and are equally old, so only the login can explain
    // why one is closed and the other stays.
    clock_.advance(clock_.ticksOf(CtrlServer::kLoginTimeMs));
    EXPECT_EQ(idle->readUntilClosed(), 0);
    EXPECT_EQ(user->ask("lock"), "OK: Controller locked");
}

TEST_F(CtrlServerTest, LoginFloodFromOneAddressBlocksItAloneAndNeverLogsAPassword) {
    testsupport::TempDir dir;
    const std::string logPath = dir.file("server.log");
    prefs_->server_log_requests = true;
    strcpy(prefs_->server_logfile, logPath.c_str());
    // The first call of server(), which must come after the log settings and before the flood
    // thread starts. server() makes the runner without a lock, so two threads must not both find
    // it missing.
    auto bystander = connect("127.0.0.3");
    ASSERT_EQ(bystander->ask("USER user2 secret2"), "OK: Welcome");

    std::atomic<bool> flooding{true};
    std::atomic<int> badLogins{0};
    std::thread flood([&] {
        while (badLogins < 10000) {
            TestClient attacker(server().port(), "127.0.0.2");
            attacker.welcome();
            // Three guesses for each connection, because the server closes it after the third
            // refusal; the outer loop then connects again.
            for (int i = 0; i < 3 && badLogins < 10000; ++i, ++badLogins) {
                attacker.ask("USER user1 guess" + std::to_string(badLogins.load()));
            }
        }
        flooding = false;
    });
    // The bystander's answers keep coming while the flood goes on (each read's own watchdog is 20 s).
    int answeredDuringFlood = 0;
    while (flooding) {
        EXPECT_EQ(bystander->ask("unlock"), "OK: Controller unlocked");
        // Counts an answer only if the flood is still going once it has arrived, so answers after
        // the last guess cannot satisfy the check below.
        answeredDuringFlood += flooding && badLogins < 10000;
    }
    flood.join();
    EXPECT_GT(answeredDuringFlood, 0);

    // The password is right, yet the reply is the same as for a wrong one. The next line logs in
    // to the same account from another address, so the block lies on the address and not on the
    // account.
    EXPECT_EQ(connect("127.0.0.2")->ask("USER user1 secret1"), "ERROR: Invalid Login");
    EXPECT_EQ(connect("127.0.0.3")->ask("USER user1 secret1"), "OK: Welcome");
    // One minute on the virtual clock, after which the address may log in again.
    clock_.advance(clock_.ticksOf(60000));
    EXPECT_EQ(connect("127.0.0.2")->ask("USER user1 secret1"), "OK: Welcome");

    // Stops the server and joins its thread before the log is read, so no entry is still being
    // written.
    runner_.reset();
    const std::string log = testsupport::readFile(logPath);
    // The line ends right after USER, so the command is logged without its arguments.
    EXPECT_NE(log.find("-1 CMD: USER\n"), std::string::npos);
    EXPECT_NE(log.find("Login failed for user user1\n"), std::string::npos);
    // Searching for the common beginnings covers every numbered guess and both real passwords.
    for (const char* secret : {"guess", "secret"}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    }
}

TEST_F(CtrlServerTest, LoggedWordsAreCutAndTheirControlBytesEscaped) {
    testsupport::TempDir dir;
    const std::string logPath = dir.file("server.log");
    prefs_->server_log_requests = true;
    strcpy(prefs_->server_logfile, logPath.c_str());
    auto client = connect();
    EXPECT_EQ(client->ask("USER evil\x1b[2J" + std::string(100, 'u') + " pw"), "ERROR: Invalid Login");
    runner_.reset();
    // The name is cut to 64 bytes before escaping. "evil", the escape byte and "[2J" take 8 of
    // them, which leaves 56 of the 100 letters. The escape byte is then written as four
    // characters, so the logged word is 67 long.
    const std::string logged = "Login failed for user evil\\x1b[2J" + std::string(64 - 8, 'u') + "\n";
    EXPECT_NE(testsupport::readFile(logPath).find(logged), std::string::npos);
}

}  // namespace
