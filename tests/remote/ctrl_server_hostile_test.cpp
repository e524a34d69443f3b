// The command server against hostile clients and hostile data: polyline replies of coordinates at
// every width printf can give them, motion and I/O commands where the controller cannot take them,
// numbers outside their range, clients that crowd the slots and clients that wait for long.
#include "config/toolbox_current.h"
#include "jobs/polyline.h"
#include "program/preview_polyline.h"
#include "remote/ctrl_server.h"
#include "tests/remote/remote_job_fixture.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/temp_dir.h"
#include "tests/support/watchdog.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Both ends of a socket pair: the server's connection and what a client reads of it.
class ReplyPair {
  public:
    ReplyPair() {
        int ends[2];
        socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, ends);
        connection.socket = ends[0];
        peer_ = ends[1];
    }
    ~ReplyPair() {
        close(connection.socket);
        close(peer_);
    }
    ReplyPair(const ReplyPair&) = delete;
    ReplyPair& operator=(const ReplyPair&) = delete;

    // Everything sent so far, whether the socket took it or it waits in the queue.
    std::string reply() {
        std::string text;
        char chunk[65536];
        for (ssize_t n; (n = read(peer_, chunk, sizeof chunk)) > 0;) {
            text.append(chunk, size_t(n));
        }
        return text + connection.output;
    }

    CtrlConnection connection;

  private:
    int peer_ = -1;
};

std::string pointText(const point3d& p) {
    char text[1024];
    snprintf(text, sizeof text, "X%.3lf Y%.3lf Z%lg ", p.x, p.y, p.z);
    return text;
}

// Coordinates at each edge where %.3lf gains a digit by rounding, and beyond any edge.
const double kReplyEdges[] = {999999999.9995,
                              -999999999.9995,
                              999999999.9996,
                              -999999999.9996,
                              9999999999.9996,
                              -9999999999.9996,
                              1e308,
                              -DBL_MAX,
                              std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity()};
const int kReplyCounts[] = {1, 100, 16384};
constexpr double kTinyZ = -4.9e-324;

using ctrltest::TestClient;

class CtrlServerHostile : public ctrltest::RemoteJobTest {
  protected:
    std::unique_ptr<TestClient> connect(const char* source) {
        auto client = std::make_unique<TestClient>(server().boundPort(), source);
        client->welcome();
        return client;
    }
};

constexpr double kClientsDelayMs = 60000;

// A client's delay that lasts until a stop, as a long one does on the machine; a watchdog ends it after
// 30 s. The stop's own dwells (its reset's, as the delay lets the machine go) pass at once.
class StoppedDelayController : public testsupport::RecordingController {
  public:
    void delay(double ms) override {
        if (ms != kClientsDelayMs) {
            return;
        }
        const auto watchdog = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        ++delaysStarted;
        while (!stopRequested && std::chrono::steady_clock::now() < watchdog) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    std::atomic<int> delaysStarted{0};
};

// Every point of a preview line goes out as printf writes it, however wide its coordinates.
TEST_F(CtrlServerHostile, PreviewPolylineRepliesHoldEveryCoordinateWidth) {
    CtrlServer server(0, "127.0.0.1");
    for (const double edge : kReplyEdges) {
        for (const int count : kReplyCounts) {
            ReplyPair pair;
            PreviewPolyline line;
            line.tool = 2;
            line.points.assign(size_t(count), point3d{edge, -edge, kTinyZ});
            server.sendPreviewPolyline(pair.connection, line, 7);
            std::string expected = "OK: Polyline 7/0 T2 S0.0 N" + std::to_string(count) + " ";
            for (const point3d& p : line.points) {
                expected += pointText(p);
            }
            expected += " D0 \r\n";
            EXPECT_EQ(pair.reply(), expected) << edge << " x" << count;
        }
    }
}

// A job line is filtered first, so only the shape is known: every point sent is one of the line's.
TEST_F(CtrlServerHostile, JobPolylineRepliesHoldEveryCoordinateWidth) {
    CtrlServer server(0, "127.0.0.1");
    for (const double edge : kReplyEdges) {
        for (const int count : kReplyCounts) {
            std::vector<point3d> points;
            for (int i = 0; i < count; ++i) {
                points.push_back(i % 2 ? point3d{-edge, edge, kTinyZ} : point3d{edge, -edge, kTinyZ});
            }
            Polyline line(count, points.data());
            line.nofilter = true;
            ReplyPair pair;
            server.sendJobPolyline(pair.connection, line);
            const std::string reply = pair.reply();
            const std::string first = pointText(points[0]);
            const std::string second = count > 1 ? pointText(points[1]) : first;
            int sent = -1;
            ASSERT_EQ(sscanf(reply.c_str(), "OK: Polyline %*d/%*d T%*d S%*f N%d ", &sent), 1)
                << reply.substr(0, 80);
            size_t at = reply.find(" N") + 3 + std::to_string(sent).size();
            for (int i = 0; i < sent; ++i) {
                const bool isFirst = reply.compare(at, first.size(), first) == 0;
                ASSERT_TRUE(isFirst || reply.compare(at, second.size(), second) == 0)
                    << edge << " point " << i;
                at += isFirst ? first.size() : second.size();
            }
            EXPECT_EQ(reply.substr(at), " D0 \r\n") << edge << " x" << count;
        }
    }
}

// The lock holder passes the busy check, so the move itself must refuse a running controller.
TEST_F(CtrlServerHostile, EveryMotionCommandRefusesARunningControllerEvenToTheLockHolder) {
    prefs_->use_toolbox = true;
    prefs_->tool_changing = true;
    const std::shared_ptr<ToolBoxTable> previousToolbox = currentToolbox();
    setCurrentToolbox(std::make_shared<ToolBoxTable>());
    ASSERT_EQ(ask("lock"), "OK: Controller locked");
    controller_.beginWork(controller_.running);
    for (const char* command :
         {"moveTo 1 2", "moveTo6D 1 2 3 0 0 0", "moveHome", "arcTo 1 2 3 4 5 6", "polyline 1 1 2 3",
          "polyline6D 1 1 2 3 0 0 0", "scanLine 1 2 3 4 5 6 100 1 0.5", "locateSensor 1 2 3 100 0",
          "locateSensorAlongAxis X 5 100 0", "moveToSensor 1 2 3 0 0 0 100 0", "loadTool 7"}) {
        EXPECT_EQ(ask(command), "ERROR: Controller is running") << command;
    }
    EXPECT_TRUE(controller_.trace().empty());
    controller_.endWork(controller_.running);
    setCurrentToolbox(previousToolbox);
}

// A controller whose driver could not be made answers every command that would read or switch it.
TEST_F(CtrlServerHostile, InputAndOutputCommandsWithoutADriverAnswerAnError) {
    std::unique_ptr<IBDriver> kept = std::move(controller_.driver);
    for (const char* command :
         {"readDigitalInput 1", "readDigitalInputs 1 1", "waitDigitalInput 1 1", "readAnalogInput 1",
          "readAnalogInputs 1 1", "digitalOutput 1 1", "digitalOutputs 1 1 1", "checkOutput 1",
          "readKeyboard", "waitKey 65", "locateSensor 1 2 3 100 0", "moveToSensor 1 2 3 0 0 0 100 0"}) {
        const std::string answer = ask(command);
        EXPECT_EQ(answer.rfind("ERROR: ", 0), 0u) << command << ": " << answer;
    }
    EXPECT_EQ(ask("readAlarms 1"), "OK: No alarms set.");
    controller_.driver = std::move(kept);
}

TEST_F(CtrlServerHostile, NumbersOutOfRangeAndCoordinatesThatAreNoNumberAreRefused) {
    expectReplies({
        {"moveToSensor 0 0 0 0 0 0 10 -2147483648", "ERROR: Invalid sensor input 1."},
        {"requestSharedWorkingArea 0 nan 0 0 0 100 100 1", "ERROR: Invalid working area parameters"},
        {"requestSharedWorkingArea 0 5 5 0 0 inf 100 1", "ERROR: Invalid working area parameters"},
        {"getNRegisteredSharedWorkingAreas", "OK: 0"},
        {"setSharedWorkingAreaBorder 0 2 0 0 nan 1", "ERROR: Insuficient number of XY coords."},
        {"selectTool -2147483648", "ERROR: No Tool"},
        {"selectTool 6", "ERROR: No Tool"},
        {"selectTool 99999999999", "ERROR: No Tool"},
        {"selectTool 2", "OK: Tool 2"},
    });
    EXPECT_EQ(controller_.trace(), std::vector<std::string>{"selectTool 2"});
}

TEST_F(CtrlServerHostile, LoggedWordsEscapeC1ControlBytesAsTheyEscapeC0) {
    testsupport::TempDir dir;
    const std::string logPath = dir.file("server.log");
    prefs_->server_log_requests = true;
    strcpy(prefs_->server_logfile, logPath.c_str());
    EXPECT_EQ(ask("USER a\x9b"
                  "2J\x85\x1b pw"),
              "ERROR: Invalid Login");
    stopServer();
    EXPECT_NE(testsupport::readFile(logPath).find("Login failed for user a\\x9b2J\\x85\\x1b\n"),
              std::string::npos);
}

// A log file that takes nothing more (a disk that stalls; here a pipe nobody reads) holds no reply: a
// flood of logged lines is answered, and so is a stop behind it.
TEST_F(CtrlServerHostile, AStalledRequestLogHoldsNoReply) {
    testsupport::TempDir dir;
    const std::string logPath = dir.file("server.log");
    ASSERT_EQ(mkfifo(logPath.c_str(), 0600), 0);
    const int reader = open(logPath.c_str(), O_RDONLY | O_NONBLOCK);  // so the server's open does not wait
    prefs_->server_log_requests = true;
    strcpy(prefs_->server_logfile, logPath.c_str());
    constexpr int kLines = 8000;  // logged, several times what the pipe holds
    std::string lines;
    for (int i = 0; i < kLines; ++i) {
        lines += "getRelativeSpeed\r\n";
    }
    TestClient& flooding = client();
    std::thread sender([&] { flooding.send(lines); });
    int answered = 0;
    while (answered < kLines && flooding.line() == "OK: Relative Speed = 100\r\n") {
        ++answered;
    }
    sender.join();
    EXPECT_EQ(answered, kLines);
    EXPECT_EQ(flooding.ask("emergencyStop"), "OK: Stop");
    std::thread drain([reader] {
        fcntl(reader, F_SETFL, 0);
        char chunk[65536];
        while (read(reader, chunk, sizeof chunk) > 0) {
        }
    });
    stopServer();
    drain.join();
    close(reader);
}

// Clients that never log in hold at most four slots an address (a fifth takes the oldest one's place
// once that one's grace has passed), and the silent ones go after 10 s.
TEST_F(CtrlServerHostile, ClientsNotLoggedInAreCappedPerAddressAndSilentOnesCloseEarly) {
    std::vector<std::unique_ptr<TestClient>> idle;
    for (int i = 0; i < CtrlServer::kUnauthenticatedPerAddress; ++i) {
        idle.push_back(connect("127.0.0.2"));
    }
    clock_.advance(clock_.ticksOf(CtrlServer::kEvictionGraceMs));
    auto fifth = connect("127.0.0.2");
    EXPECT_EQ(idle[0]->readUntilClosed(), 0);
    EXPECT_EQ(connect("127.0.0.3")->ask("USER user1 secret1"), "OK: Welcome");  // others still come in
    idle[1]->send("USE");                                                       // half a login: not silent
    ASSERT_EQ(idle[2]->ask("USER user1 secret1"), "OK: Welcome");  // logged in: no longer counted
    auto another = connect("127.0.0.2");
    clock_.advance(clock_.ticksOf(CtrlServer::kSilentTimeMs));
    EXPECT_EQ(idle[3]->readUntilClosed(), 0);
    EXPECT_EQ(idle[2]->ask("unlock"), "OK: Controller unlocked");
    idle[1]->send("R user1 secret1\r\n");
    EXPECT_EQ(idle[1]->line(), "OK: Welcome\r\n");
}

// Idle clients from eight addresses fill every slot and reconnect as soon as they are dropped; a new
// client still gets in and logs in, and the logged-in clients are never the ones to go.
TEST_F(CtrlServerHostile, AFullServerOfIdleReconnectingClientsStillAdmitsANewLogin) {
    auto user = connect("127.0.0.1");
    ASSERT_EQ(user->ask("USER user1 secret1"), "OK: Welcome");
    std::atomic<bool> attacking{true};
    std::atomic<int> connected{0};
    std::vector<std::thread> attackers;
    // Taken once: the attackers still reconnect while the server is stopped and destroyed.
    const int port = server().boundPort();
    for (int i = 0; i < CtrlServer::kMaxConnections - 1; ++i) {
        const std::string source =
            "127.0.0." + std::to_string(2 + i / CtrlServer::kUnauthenticatedPerAddress);
        attackers.emplace_back([&, source] {
            for (bool first = true; attacking; first = false) {
                TestClient idle(port, source.c_str());
                if (first) {
                    idle.welcome();
                    ++connected;
                }
                idle.readUntilClosed();
            }
        });
    }
    while (connected < CtrlServer::kMaxConnections - 1) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    clock_.advance(clock_.ticksOf(CtrlServer::kEvictionGraceMs));
    const testsupport::Stopwatch watch;
    TestClient newcomer(server().boundPort(), "127.0.0.1");
    EXPECT_EQ(newcomer.line(), "Welcome to qorcontrol version 8.0.4\r\n");
    newcomer.line();
    EXPECT_EQ(newcomer.ask("USER user1 secret1"), "OK: Welcome");
    EXPECT_LT(watch.seconds(), testsupport::kWatchdogSeconds);
    EXPECT_EQ(user->ask("lock"), "OK: Controller locked");
    attacking = false;
    stopServer();
    for (std::thread& attacker : attackers) {
        attacker.join();
    }
}

// Another client's long delays hold neither the server nor its emergency stop: the stop is answered
// while the delays still run, and it is what ends them.
TEST_F(CtrlServerHostile, EmergencyStopIsServedWhileAnotherClientsDelaysRun) {
    StoppedDelayController delaying;
    g_controller = &delaying;
    auto other = connect("127.0.0.1");
    ASSERT_EQ(other->ask("USER user1 secret1"), "OK: Welcome");
    client().send("delay 60000\r\ndelay 60000\r\ndelay 60000\r\n");
    while (delaying.delaysStarted == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(other->ask("getEmergency"), "OK: Ready");
    EXPECT_EQ(other->ask("emergencyStop"), "OK: Stop");
    EXPECT_EQ(client().lines(3), std::vector<std::string>(3, "ERROR: Emergency\r\n"));
    EXPECT_EQ(delaying.delaysStarted, 3);
    stopServer();
    g_controller = &controller_;
}

// However long the values, the form's reply stays within a reply line's 2045 characters.
TEST_F(CtrlServerHostile, FormValueRepliesKeepTheReplyLimit) {
    const size_t limit = CtrlServer::kReplyBufferSize - 3;
    for (const size_t valueLength : {1u, 500u, 2038u, 2039u, 2040u, 2045u, 3055u, 100000u}) {
        for (const bool quoted : {false, true}) {
            FormValuesReply reply(limit);
            const std::string value =
                quoted ? "\"" + std::string(valueLength, 'v') + "\"" : std::string(valueLength, '7');
            for (int i = 0; i < 3; ++i) {
                reply.add(value);
            }
            const std::string text = reply.close();
            EXPECT_LE(text.size(), limit + 2) << valueLength << (quoted ? " quoted" : "");
            EXPECT_EQ(text.substr(text.size() - 3), "]\r\n");
        }
    }
}

}  // namespace
