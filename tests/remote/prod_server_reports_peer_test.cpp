// Job event reports and value uploads against the fake production server: the fields of each
// request in order, what stays local, and one exchange at a time across threads.
#include "remote/prod_server.h"
#include "tests/remote/prod_server_peer.h"
#include "tests/support/control/virtual_clock.h"
#include "tests/support/program/recording_controller.h"

#include <optional>
#include <thread>

namespace prodtest {
namespace {

using testsupport::RecordingController;

// The workplace "CUT 1" with its blank escaped, and the id 12 that ReportsCarryTheirFieldsInOrder
// gives its job.
constexpr char kJobFields[] = "workplace=CUT%201&material=12";

// With kNone the report gets a null controller. The other values build a RanController, which has
// the same counters and times in each case and differs only in how its run ended.
enum class Ran { kNone, kQuietly, kIntoAnAlarm, kIntoALongFault };

// A controller that ran a job of 7 polylines and 3 paths over 1234.5 mm in 90 s, 5 of them paused
// and 60 moving; into an alarm, its stop check finds the limits left or a driver fault of 300
// characters (alarm 3).
class RanController {
  public:
    explicit RanController(Ran ran) {
        controller.simulation = false;
        controller.pathCounter = 7;
        controller.pathCounter3D = 3;
        controller.travelLength = 1234.5;
        // The clock moves to 100 s first, so that a start 90 s earlier falls at 10 s and not
        // before zero. The ticks are nanoseconds: 90e9, 5e9 and 60e9 come out as elapsedTime=90,
        // pausedTime=5 and movingTime=60.
        clock.advance(int64_t(100e9));
        controller.jobStartTicks = clock.current() - int64_t(90e9);
        controller.pausedTicks = int64_t(5e9);
        controller.motionTicks = int64_t(60e9);
        // Both alarm endings share the alarm number 3 and an immediate stop; only the source of
        // the message differs, the limits or the driver's fault text.
        if (ran == Ran::kIntoAnAlarm || ran == Ran::kIntoALongFault) {
            controller.stopAfterCalls = 0;
            controller.alarmIndex = 3;
        }
        controller.outsideLimits = ran == Ran::kIntoAnAlarm;
        if (ran == Ran::kIntoALongFault) {
            controller.recordingDriver().setFault(std::string(300, 'f'));
        }
    }

    testsupport::VirtualClock clock{0};
    RecordingController controller;
};

// cause is handed to reportStatus as it stands. Without an alarm, -1 is expected to arrive as
// cause=0, while 2 arrives unchanged. query is the full expected query string, so a changed field
// order fails the case as well as a changed value.
struct ReportCase {
    const char* what;
    JobEvent event;
    Ran ran;
    int cause;
    std::optional<std::string> nextWorkplace, nextTable;
    std::string query;
};

// Builds the query shared by the reports without statistics. Stop cases append their cause after
// the application field, because that is where it is expected in the request.
std::string field(const char* action) {
    return std::string("action=") + action + "&" + kJobFields + "&application=qorcontrol";
}

// The expected statistics of a RanController. The elapsed 90 s still include the 5 paused ones,
// and the totals return as time1 and length1, while nlines1 repeats the 3 paths and not the 7
// polylines. The queue fields are appended after the application field.
const std::string kFinishFields =
    std::string("action=finishJob&") + kJobFields +
    "&cutstat:totalDist=1234.5&cutstat:pausedTime=5&cutstat:movingTime=60&cutstat:elapsedTime=90"
    "&cutstat:nPolys=7&cutstat:nPaths=3&cutstat:time1=90&cutstat:length1=1234.5&cutstat:nlines1=3"
    "&application=qorcontrol";

// Each blank takes three characters once escaped, so the 186 blanks ahead of the limits message
// make 558 characters of query. The message itself has 21 characters, which puts the whole cause
// at 207 before escaping.
std::string escapedBlanks(int count) {
    std::string blanks;
    for (int i = 0; i < count; ++i) {
        blanks += "%20";
    }
    return blanks;
}

// Sends one report per case and compares the whole query. Two cases pin down less obvious rules: a
// fault of 300 characters arrives cut to 255 with no alarm number behind it, and a next table
// without a next workplace adds nothing to the finish report.
TEST_F(ProdServerPeer, ReportsCarryTheirFieldsInOrder) {
    const ReportCase cases[] = {
        {"start", kJobStartEvent, Ran::kNone, -1, {}, {}, field("startJob")},
        {"cancel", kJobCancelEvent, Ran::kNone, -1, {}, {}, field("cancelJob")},
        {"clear queue", kJobClearQueueEvent, Ran::kNone, -1, {}, {}, field("clearQueue")},
        {"finish without controller", kJobFinishEvent, Ran::kNone, -1, {}, {}, field("finishJob")},
        {"stop without cause", kJobStopEvent, Ran::kNone, -1, {}, {}, field("stopJob") + "&cause=0"},
        {"pause between parts", kJobStopEvent, Ran::kNone, 2, {}, {}, field("stopJob") + "&cause=2"},
        {"stop with no alarm", kJobStopEvent, Ran::kQuietly, -1, {}, {}, field("stopJob") + "&cause=0"},
        {"stop on an alarm",
         kJobStopEvent,
         Ran::kIntoAnAlarm,
         -1,
         {},
         {},
         field("stopJob") + "&cause=" + escapedBlanks(186) + "Outside%20limits%20(al%203)"},
        {"stop on a long fault",
         kJobStopEvent,
         Ran::kIntoALongFault,
         -1,
         {},
         {},
         field("stopJob") + "&cause=" + std::string(255, 'f')},
        {"finish", kJobFinishEvent, Ran::kQuietly, -1, {}, {}, kFinishFields},
        {"finish queued on",
         kJobFinishEvent,
         Ran::kQuietly,
         -1,
         "CUT 2",
         {},
         kFinishFields + "&queueTo=CUT%202"},
        {"finish queued to a table", kJobFinishEvent, Ran::kQuietly, -1, "CUT 2", "T/3",
         kFinishFields + "&queueTo=CUT%202&toTable=T%2F3"},
        {"a table alone", kJobFinishEvent, Ran::kQuietly, -1, {}, "T3", kFinishFields},
    };
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::ScopedEnv workplace("QORCONTROL_NEXT_WORKPLACE", c.nextWorkplace);
        testsupport::ScopedEnv table("QORCONTROL_NEXT_TABLE", c.nextTable);
        // Built anew for each case, so that a stop or fault from one case cannot reach the next;
        // left empty, it makes the report run with a null controller.
        std::optional<RanController> ran;
        if (c.ran != Ran::kNone) {
            ran.emplace(c.ran);
        }
        Job job;
        makeServerJob(job, 12);
        // The record file grows over all cases, so the check is for exactly one more request. It
        // has to be an ASSERT, since the lines below take sent.back() as this case's request.
        const size_t before = requests().size();
        job.reportStatus(c.event, ran ? &ran->controller : nullptr, c.cause);
        const std::vector<PeerRequest> sent = requests();
        ASSERT_EQ(sent.size(), before + 1);
        EXPECT_EQ(sent.back().path, "/qp/workplace");
        EXPECT_EQ(sent.back().query, c.query);
        EXPECT_EQ(sent.back().credentials, "user:pass");
        EXPECT_EQ(sent.back().user_agent, "qorcontrol");
    }
}

// The job's times are kept and, with the log on, every job's events logged; only server jobs are
// sent, and nothing at all happens for a simulation.
TEST_F(ProdServerPeer, LocalJobsAreLoggedAndSimulationsLeaveNoTrace) {
    prefs->log_jobs_to_file = true;
    Job local;
    snprintf(local.name, sizeof local.name, "local.cnc");
    // The URL is set but server_job is not, so the empty request list below shows that the flag
    // decides about sending and not the URL.
    local.server_url = base() + "/workplace";
    local.reportStatus(kJobStartEvent, nullptr, -1);
    RanController ran(Ran::kQuietly);
    local.reportStatus(kJobFinishEvent, &ran.controller, -1);
    EXPECT_EQ(local.start_time, fixedJobTime());
    EXPECT_EQ(local.finish_time, fixedJobTime());

    Job simulated;
    makeServerJob(simulated, 5);
    // Two ways to stay silent are tried: a controller in simulation, and then no_report with no
    // controller at all. Both jobs but the local one would be sent otherwise, as makeServerJob
    // marks them for the server.
    ran.controller.simulation = true;
    simulated.reportStatus(kJobStartEvent, &ran.controller, -1);
    simulated.reportStatus(kJobFinishEvent, &ran.controller, -1);
    simulated.no_report = true;
    simulated.reportStatus(kJobStopEvent, nullptr, -1);
    EXPECT_EQ(simulated.start_time, 0);
    EXPECT_EQ(simulated.finish_time, 0);

    EXPECT_TRUE(requests().empty());
    // The log is compared byte for byte, spelling included. Only the local job's two lines may be
    // there, and the fixed time 14:07:09 is written without leading zeros.
    EXPECT_EQ(testsupport::readFile(dir.file("qorcontrol_log.csv")),
              "\"Start\",  2024/3/5 14:7:9,\"local.cnc\",\n"
              "\"Finnish\",  2024/3/5 14:7:9,\"local.cnc\",  0,  0,  0,  0,  0,\n");
}

// An index of 0 adds nothing to the name, while 3 and -2 are appended as they are, giving
// tool_length3 and tool_radius-2. The value 100000000 is sent as 1e+08 with its plus sign escaped
// to %2B.
struct UploadCase {
    const char* name;
    int index;
    double value;
    int status;
    bool uploaded;
    std::string nameAndValue;
};

TEST_F(ProdServerPeer, UploadsNameTheirValue) {
    const UploadCase cases[] = {
        {"tool_length", 3, 0.5, 200, true, "name.1=tool_length3&value.1=0.5"},
        {"thickness_map", 0, 100000000, 200, true, "name.1=thickness_map&value.1=1e%2B08"},
        {"tool_radius", -2, -0.125, 204, true, "name.1=tool_radius-2&value.1=-0.125"},
        {"measured_thickness", 0, 2, 500, false, "name.1=measured_thickness&value.1=2"},
    };
    // One job serves all the cases, so its server address and credentials must survive each
    // upload, including the one answered with 500.
    const std::unique_ptr<Job> job = jobFromServer(base().c_str(), kUploadOnlyServerJob);
    for (const UploadCase& c : cases) {
        SCOPED_TRACE(c.name);
        answer(c.status);
        // Both 200 and 204 count as uploaded and 500 does not, yet the request is recorded in each
        // case, so the checks below hold for the failed upload too.
        EXPECT_EQ(uploadIndexedServerValue(*job, c.name, c.index, c.value), c.uploaded);
        const PeerRequest sent = requests().back();
        EXPECT_EQ(sent.path, "/qp/machine");
        EXPECT_EQ(sent.query,
                  "action=update&" + c.nameAndValue + "&workplace=CUT%201&application=qorcontrol");
        EXPECT_EQ(sent.credentials, "user:pass") << "the download's credentials stay";
    }
    // A job without a server and a null name must both be turned down before anything is sent,
    // which the unchanged count shows.
    const size_t sent = requests().size();
    Job withoutServer;
    EXPECT_FALSE(uploadServerValue(withoutServer, "table_top_offset", "1"));
    EXPECT_FALSE(uploadServerValue(*job, nullptr, "1"));
    EXPECT_EQ(requests().size(), sent);

    answer(200);
    // A slash at the end of the base URL is kept, so "/qp/" and "/machine" join into a path with
    // two slashes.
    const std::unique_ptr<Job> slashed = jobFromServer((base() + "/").c_str(), kUploadOnlyServerJob);
    EXPECT_TRUE(uploadServerValue(*slashed, "table_top_offset", "1.5"));
    EXPECT_EQ(requests().back().path, "/qp//machine");
}

// The fake takes 200 ms over each answer; the exchanges of two reporting threads still follow one
// another.
TEST_F(ProdServerPeer, TwoThreadsNeverOverlapTheirExchanges) {
    answer(200, "", 0.2);
    Job first, second;
    makeServerJob(first, 1);
    makeServerJob(second, 2);
    // Each thread reports on a job of its own, so the two share the installed reporter but no Job
    // object. Both jobs must outlive the joins below, because the threads hold plain pointers to
    // them.
    auto reportTwice = [](Job* job) {
        job->reportStatus(kJobStartEvent, nullptr, -1);
        job->reportStatus(kJobStopEvent, nullptr, 4);
    };
    std::thread one(reportTwice, &first), two(reportTwice, &second);
    one.join();
    two.join();
    const std::vector<PeerRequest> sent = requests();
    ASSERT_EQ(sent.size(), 4u);
    // The record is in the order of the answers. A request that began during another exchange
    // would carry an arrival time before the previous answer, and with 0.2 s per answer such an
    // overlap is wide enough to see.
    for (size_t i = 1; i < sent.size(); ++i) {
        EXPECT_GE(sent[i].arrived, sent[i - 1].answered) << "request " << i;
    }
}

}  // namespace
}  // namespace prodtest
