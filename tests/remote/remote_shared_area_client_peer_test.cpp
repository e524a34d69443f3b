// The shared-area client against a scripted master: the margins, the full-table rule and the sorted
// request box, the answers each method reads, bad replies, reconnects, time-outs and the lock.
#include "tests/remote/remote_shared_area_client_peer.h"

#include "jobs/polyline.h"

#include <thread>

namespace {

using sharedareatest::MasterLogLine;
using sharedareatest::SharedAreaClientPeer;

// Scripts that let the login succeed start with this line, because the client asks for its own
// area as soon as it has logged in. It gives head 1 the whole 0..1000 table of the fixture's
// preferences.
constexpr const char* kSharedOwnArea = "getSharedWorkingArea OK: 0 0 from 0 0 to 1000 1000 tool 1\n";

// One request through requestArea. The margins go into the preferences, the corners and the point
// into the call, and grant is the text the master sends back. The lower and upper corners are
// expected twice: in the caller's own corners, which the call overwrites, and in the area the
// client stores.
struct SharedAreaCase {
    const char* what;
    double margins[4];  // x minus, x plus, y minus, y plus
    point3d corner1, corner2, point;
    const char* grant;
    // Null where the case is about the reply, which skips the check of the command sent.
    const char* request;  // the line the master read
    point3d lower, upper;
    bool granted;
};

// The client sorts the corners, stretches the box to hold the point, widens it by 0.001 and the
// margins, and clamps it to the table. In the first case 100.001 - 0.001 - 5 asks for 95, and the
// granted 95 is stored as 95 + 5 = 100. At lower x 3 the request stops at 0, so only the 3 mm
// really added come off again. In the reversed case the point (450, 50) stretches 100..400 to x
// 100..450 and y 50..400.
TEST_F(SharedAreaClientPeer, AreaRequestsWidenByTheMarginsAndStoreTheGrantLessThem) {
    // A grant that spans the table in x is kept whole, so the 2000 mm margins leave 0..1000. The
    // last three cases return false but differ in the corners left behind: a readable grant with
    // min above max is stored as it came, while garbage or a refusal leaves the widened request,
    // 99.999 to 200.001.
    const SharedAreaCase cases[] = {
        {"5 mm margins",
         {5, 5, 5, 5},
         {100.001, 100.001, 0},
         {399.999, 399.999, 0},
         {200, 200, 0},
         "OK: 95 95 to 405 405",
         "requestSharedWorkingArea 1 200.000000 200.000000 95.000000 95.000000 405.000000 405.000000 2",
         {100, 100, 0},
         {400, 400, 0},
         true},
        {"lower x 3",
         {5, 5, 5, 5},
         {3.001, 100.001, 0},
         {399.999, 399.999, 0},
         {200, 200, 0},
         "OK: 0 95 to 405 405",
         "requestSharedWorkingArea 1 200.000000 200.000000 0.000000 95.000000 405.000000 405.000000 2",
         {3, 100, 0},
         {400, 400, 0},
         true},
        {"x margin wider than the table",
         {2000, 2000, 5, 5},
         {100.001, 100.001, 0},
         {399.999, 399.999, 0},
         {200, 200, 0},
         "OK: 0 95 to 1000 405",
         "requestSharedWorkingArea 1 200.000000 200.000000 0.000000 95.000000 1000.000000 405.000000 2",
         {0, 100, 0},
         {1000, 400, 0},
         true},
        {"reversed corners, point outside",
         {0, 0, 0, 0},
         {400, 400, 0},
         {100, 100, 0},
         {450, 50, 0},
         "OK: 99.999 49.999 to 450.001 400.001",
         "requestSharedWorkingArea 1 450.000000 50.000000 99.999000 49.999000 450.001000 400.001000 2",
         {99.999, 49.999, 0},
         {450.001, 400.001, 0},
         true},
        {"grant with min above max",
         {0, 0, 0, 0},
         {100, 100, 0},
         {200, 200, 0},
         {150, 150, 0},
         "OK: 200 200 to 100 100",
         nullptr,
         {200, 200, 0},
         {100, 100, 0},
         false},
        {"garbage keeps the request",
         {0, 0, 0, 0},
         {100, 100, 0},
         {200, 200, 0},
         {150, 150, 0},
         "OK: 7 \\xff\\x01 to",
         nullptr,
         {99.999, 99.999, 0},
         {200.001, 200.001, 0},
         false},
        {"refused",
         {0, 0, 0, 0},
         {100, 100, 0},
         {200, 200, 0},
         {150, 150, 0},
         "ERROR: Area taken",
         nullptr,
         {99.999, 99.999, 0},
         {200.001, 200.001, 0},
         false},
    };
    for (const SharedAreaCase& c : cases) {
        prefs_->shared_wa_x_minus_ext = c.margins[0];
        prefs_->shared_wa_x_plus_ext = c.margins[1];
        prefs_->shared_wa_y_minus_ext = c.margins[2];
        prefs_->shared_wa_y_plus_ext = c.margins[3];
        // The own area has to be answered first, since making the client already asks for it.
        script(std::string(kSharedOwnArea) + "requestSharedWorkingArea " + c.grant + "\n");
        clearLog();
        auto head = client();
        // Copies, because requestArea writes its result into both corners and the case table is
        // const.
        point3d corner1 = c.corner1, corner2 = c.corner2;
        EXPECT_EQ(head->requestArea(2, c.point, corner1, corner2), c.granted) << c.what;
        point3d lower, upper;
        head->getAreaCorners(lower, upper);
        // The corners handed back and the stored ones must agree. Z is not compared.
        for (const auto& [got, want] :
             {std::pair{corner1, c.lower}, {corner2, c.upper}, {lower, c.lower}, {upper, c.upper}}) {
            EXPECT_NEAR(got.x, want.x, 1e-6) << c.what;
            EXPECT_NEAR(got.y, want.y, 1e-6) << c.what;
        }
        if (c.request) {
            EXPECT_EQ(commands().back(), c.request) << c.what;
        }
    }
}

// Here the margins come off in full: 95 + 5 = 100 at the low corner and 405 - 10 = 395 at the high
// one. Different minus and plus values would show the two being swapped.
TEST_F(SharedAreaClientPeer, TheOwnAreaIsStoredLessTheFullMargins) {
    prefs_->shared_wa_x_minus_ext = prefs_->shared_wa_y_minus_ext = 5;
    prefs_->shared_wa_x_plus_ext = prefs_->shared_wa_y_plus_ext = 10;
    script("getSharedWorkingArea OK: 30 40 from 95 95 to 405 405 tool 3\n");
    auto head = client();
    point3d lower, upper;
    head->getAreaCorners(lower, upper);
    EXPECT_EQ(std::vector<double>({lower.x, lower.y, upper.x, upper.y}),
              std::vector<double>({100, 100, 395, 395}));
    EXPECT_TRUE(head->checkConnection(false));
    // Login and one area query are the whole traffic: reading the corners and checking a live
    // connection send nothing more.
    EXPECT_EQ(commands(), std::vector<std::string>({"user user1 secret1", "getSharedWorkingArea 1"}));
    // The new script takes effect on the open connection. Its x range runs backwards, 400 to 300,
    // so the area is refused although y is in order.
    script("getSharedWorkingArea OK: 0 0 from 400 0 to 300 1000 tool 3\n");
    EXPECT_FALSE(head->getSharedWorkingArea());
}

// One scripted reply and the method that reads it. The call turns its result, and any output
// arguments of interest, into text, so that methods of different return types fit in one table.
struct SharedAnswerCase {
    const char* script;
    std::function<std::string(RemoteSharedAreaClient&)> call;
    const char* expected;
};

std::string sharedYes(bool result) {
    return result ? "true" : "false";
}

TEST_F(SharedAreaClientPeer, EachMethodReadsTheMastersAnswer) {
    // Two script lines for the same command answer it in turn. The getemergency pairs show that
    // one getEmergency call asks more than once and that the later answer decides. A share whose
    // start equals its end counts as no share, and one registered area is not enough for true.
    const SharedAnswerCase cases[] = {
        {"requestJobShare OK: 100 0 to 100 0",
         [](auto& h) {
             point3d s{7, 7, 7}, e{7, 7, 7};
             return sharedYes(h.requestJobShare(30, s, e));
         },
         "false"},
        {"requestJobShare OK: 400 0 to 850 200",
         [](auto& h) {
             point3d s, e;
             bool r = h.requestJobShare(30, s, e);
             return sharedYes(r) + " " + std::to_string(int(s.x)) + " " + std::to_string(int(e.y));
         },
         "true 400 200"},
        {"requestJobShare ERROR: No job",
         [](auto& h) {
             // The 7 is a marker: it must still be there after a refusal, which shows that the
             // corners were not touched.
             point3d s{7, 7, 7}, e{7, 7, 7};
             return sharedYes(h.requestJobShare(30, s, e)) + " " + std::to_string(int(s.x));
         },
         "false 7"},
        {"getNRegisteredSharedWorkingAreas OK: 1",
         [](auto& h) { return sharedYes(h.getNRegisteredSharedWorkingAreas()); }, "false"},
        {"getNRegisteredSharedWorkingAreas OK: 2",
         [](auto& h) { return sharedYes(h.getNRegisteredSharedWorkingAreas()); }, "true"},
        {"checkPolylineDone OK: Status = 0", [](auto& h) { return sharedYes(h.checkPolylineDone(4)); },
         "false"},
        {"checkPolylineDone OK: Status = 1", [](auto& h) { return sharedYes(h.checkPolylineDone(4)); },
         "true"},
        {"isExecutingJob OK: Running Job -1",
         [](auto& h) {
             // Starting at 5 shows that the job number is written even when the result is false:
             // the -1 reaches the caller.
             int j = 5;
             bool r = h.isExecutingJob(j);
             return sharedYes(r) + " " + std::to_string(j);
         },
         "false -1"},
        {"isExecutingJob OK: Running Job 42",
         [](auto& h) {
             int j = 5;
             bool r = h.isExecutingJob(j);
             return sharedYes(r) + " " + std::to_string(j);
         },
         "true 42"},
        {"getemergency OK: Emergency\ngetemergency OK: Read",
         [](auto& h) { return sharedYes(h.getEmergency()); }, "false"},
        {"getemergency OK: Read\ngetemergency OK: Emergency",
         [](auto& h) { return sharedYes(h.getEmergency()); }, "true"},
        {"isHoming OK: HomingNo", [](auto& h) { return sharedYes(h.isHoming()); }, "true"},
        {"isHoming OK: MustHome", [](auto& h) { return sharedYes(h.isHoming()); }, "false"},
        {"waitingSharedWorkingAreas OK: 2 waiting",
         [](auto& h) { return std::to_string(h.waitingSharedWorkingAreas()); }, "2"},
        {"getJobMaterialThickness OK: Thickness = 2.5",
         [](auto& h) { return std::to_string(h.getJobMaterialThickness()); }, "2.500000"},
        {"getJobMaterialThickness garbage",
         [](auto& h) { return std::to_string(h.getJobMaterialThickness()); }, "0.000000"},
        {"getNextSharedWorkingAreaPolyline OK: Polyline 4/2 T3 S150.0 N2  X1.000 Y2.000 Z3.000  X4.000 "
         "Y5.000 Z6.000  D0",
         [](auto& h) {
             auto l = h.getNextSharedWorkingAreaPolyline(true);
             return l ? std::to_string(l->points.size()) : "none";
         },
         "2"},
        {"getNextSharedWorkingAreaPolyline OK: Polyline 4/2 T3 S150.0 N5  X1.000 Y2.000 Z3.000  X4.000 "
         "Y5.000 Z6.000  D0",
         [](auto& h) {
             // The reply announces five points but carries two, so the whole line is rejected
             // instead of being returned short.
             auto l = h.getNextSharedWorkingAreaPolyline(true);
             return l ? std::to_string(l->points.size()) : "none";
         },
         "none"},
        {"getNextSharedWorkingAreaPolyline OK: Polyline 4/2 T3 S150.0 N900000  X1 Y2 Z3",
         [](auto& h) {
             // A huge announced count with a single point behind it must likewise end in no line.
             auto l = h.getNextSharedWorkingAreaPolyline(false);
             return l ? "some" : "none";
         },
         "none"},
        {"stopJob ERROR: Not running", [](auto& h) { return sharedYes(h.stopJob()); }, "false"},
    };
    for (const SharedAnswerCase& c : cases) {
        script(std::string(kSharedOwnArea) + c.script + "\n");
        // A new client for each case, so that no connection or stored area carries over from the
        // previous one.
        auto head = client();
        EXPECT_EQ(c.call(*head), c.expected) << c.script;
    }
}

// The signed areas are 100 for a, about 10001 for b and -250000 for c, which runs clockwise. The
// largest signed value wins, so b is sent although c encloses more. Coordinates go out with one
// decimal: 0.04 becomes 0.0 and 100.06 becomes 100.1.
TEST_F(SharedAreaClientPeer, TheBorderIsTheContourOfTheLargestSignedArea) {
    const point3d small[] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    const point3d large[] = {{0.04, 0, 0}, {100, 0, 0}, {100, 100.06, 0}, {0, 100, 0}};
    const point3d clockwise[] = {{0, 0, 0}, {0, 500, 0}, {500, 500, 0}, {500, 0, 0}};
    Polyline a(4, small), b(4, large), c(4, clockwise);
    script(kSharedOwnArea);
    auto head = client();
    head->setSharedWorkingAreaBorder({});
    head->setSharedWorkingAreaBorder({&a, &c, &b});
    EXPECT_EQ(commands().back(), "setSharedWorkingAreaBorder 1 4 0.0 0.0 100.0 0.0 100.0 100.1 0.0 100.0");
    // Login, own area and one border: the call with an empty list sent nothing.
    EXPECT_EQ(commands().size(), 3u);
}

TEST_F(SharedAreaClientPeer, AMasterStartedAgainIsReconnectedByTheNextCall) {
    script(std::string(kSharedOwnArea) + "waitingSharedWorkingAreas OK: 1 waiting\n");
    auto head = client();
    // Copied before the restart, because startMaster destroys the old fake before it uses the
    // port. The new one must listen on the same port, the only one the client knows.
    const std::string port = master_->port();
    startMaster(port);                                // the old connection dies with the old fake
    EXPECT_EQ(head->waitingSharedWorkingAreas(), 0);  // the broken connection is found
    EXPECT_EQ(head->waitingSharedWorkingAreas(), 1);
    const std::vector<std::string> seen = commands();
    // The log outlives the restart, so it holds the first login and the one made by the second
    // call. The call that met the broken connection returned 0 without trying again.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "user user1 secret1"), 2);
}

TEST_F(SharedAreaClientPeer, ASilentMasterCostsOneTimeOutAndTheNextCallReconnects) {
    // The first query gets no reply and the second gets 3, so the two calls below can be told
    // apart.
    script(std::string(kSharedOwnArea) +
           "waitingSharedWorkingAreas silent\nwaitingSharedWorkingAreas OK: 3 waiting\n");
    auto head = client({2000, 300});
    EXPECT_EQ(head->waitingSharedWorkingAreas(), 0);
    EXPECT_EQ(head->waitingSharedWorkingAreas(), 3);
    const std::vector<std::string> seen = commands();
    // A second login means the connection was given up after the time-out, so a late reply to the
    // first query cannot be taken for the answer to the next.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "user user1 secret1"), 2);
}

TEST_F(SharedAreaClientPeer, ARefusedLoginFailsEveryMethod) {
    script("user ERROR: Login failed\n");
    // Capturing starts before the client is made, because its constructor already tries to log in
    // and may report the failure.
    testing::internal::CaptureStderr();
    auto head = client();
    point3d lower{0, 0, 0}, upper{10, 10, 0}, start, end;
    int job = 0;
    EXPECT_FALSE(head->checkConnection(true));
    EXPECT_FALSE(head->requestArea(1, {5, 5, 0}, lower, upper));
    EXPECT_FALSE(head->getEmergency());
    EXPECT_FALSE(head->requestJobShare(30, start, end));
    EXPECT_FALSE(head->isExecutingJob(job));
    EXPECT_FALSE(head->getNextSharedWorkingAreaPolyline(true));
    EXPECT_EQ(head->getJobMaterialThickness(), 0);
    // Whatever the failed logins print, the password must not be in it.
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("secret1"), std::string::npos);
    for (const std::string& command : commands()) {  // each call tried to log in, then closed
        EXPECT_TRUE(command == "user user1 secret1" || command == "exit") << command;
    }
}

// Two threads share one client, and each command must get its reply before the next command is
// sent. The threads use different commands with different answers, so a swapped reply lowers a
// count.
TEST_F(SharedAreaClientPeer, TwoThreadsNeverOverlapTheirExchanges) {
    script(std::string(kSharedOwnArea) +
           "waitingSharedWorkingAreas OK: 2 waiting\ncheckPolylineDone OK: Status = 1\n");
    auto head = client();
    // Each thread counts the answers that are its own: a reply read by the other thread shows.
    auto calls = [&](bool worker, int& own) {
        for (int i = 0; i < 200; ++i) {
            own += worker ? head->checkPolylineDone(i) : head->waitingSharedWorkingAreas() == 2;
        }
    };
    int workerOwn = 0, guiOwn = 0;
    // std::thread copies its arguments, so the counter needs std::ref to reach workerOwn.
    std::thread worker(calls, true, std::ref(workerOwn));
    calls(false, guiOwn);
    // The join must come before workerOwn and the log are read.
    worker.join();
    EXPECT_EQ(workerOwn, 200);
    EXPECT_EQ(guiOwn, 200);
    const std::vector<MasterLogLine> lines = log();
    // 200 commands from each thread plus the login and the own area query. More would mean a
    // reconnect along the way.
    ASSERT_EQ(lines.size(), 402u);
    for (size_t i = 1; i < lines.size(); ++i) {
        // Each command arrived no earlier than the reply to the one before it had left.
        EXPECT_GE(lines[i].came, lines[i - 1].left) << lines[i].command;
    }
}

}  // namespace
