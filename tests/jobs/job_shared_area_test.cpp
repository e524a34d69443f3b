// Shared working areas on a two-head table, against a scripted master: the head's wait for its
// area (refusals, rounds, spindle, making room, confirmation), the slave's job built from the
// master's lines, and the master's side that divides its job and serves and marks the other head's
// lines while its own worker executes.
#include "config/toolbox_current.h"
#include "control/status_message.h"
#include "jobs/job.h"
#include "tests/jobs/job_execute_testing.h"
#include "tests/support/jobs/fake_shared_area_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include "tests/support/control/unowned.h"

namespace {

using jobexec::callsOf;
using jobexec::Lines;
using testsupport::FakeSharedAreaClient;
using Grant = FakeSharedAreaClient::Grant;

constexpr double kLineY = 100;

// An area that holds none of the lines of these tests: the head has to wait.
Grant farAway() {
    return FakeSharedAreaClient::area({1400, 900, 0}, {1500, 1000, 0});
}

Grant wholeTable() {
    return FakeSharedAreaClient::area({0, 0, 0}, {1500, 1000, 0});
}

// A master's line 50 mm long along Y = 100 from x.
MasterPolyline masterLine(int id, double x, int part = -1, int tool = 1) {
    return {id, part, tool, 10, {{x, kLineY, 0}, {x + 50, kLineY, 0}}};
}

// A table whose heads share it, the master scripted, the head at (150, 100).
struct SharedAreaFixture : jobexec::ExecuteFixture {
    FakeSharedAreaClient master;

    // The status text is a global, so it is cleared here and again in the destructor; otherwise a
    // text left by one test could be read as the result of the next.
    SharedAreaFixture() {
        prefs->shared_wa_enabled = true;
        placeHead(150, kLineY);
        g_status_message.set(nullptr);
    }
    ~SharedAreaFixture() { g_status_message.set(nullptr); }

    // A line of tool 1 along Y = 100 whose id is its slot.
    Polyline& line(double x0, double x1, int part = -1) {
        Polyline& added = add({{x0, kLineY, 0}, {x1, kLineY, 0}}, 1);
        added.id = int(job.polylines.count) - 1;
        added.part_id = part;
        return added;
    }
    void placeHead(double x, double y) {
        PathPoint p = controller.machinePosition();
        p.x = x;
        p.y = y;
        controller.setMachinePosition(p);
    }
    static std::string status() {
        const auto text = g_status_message.get();
        return text ? *text : "";
    }
    // Takes a pointer to a member, so the same helper reads in_own_area, shared or done. Entry i
    // of the result belongs to slot i of the cut list.
    std::vector<bool> marks(BoolMark Polyline::*mark) const {
        std::vector<bool> values;
        for (unsigned i = 0; i < job.polylines.count; ++i) {
            values.push_back(job.polylines[i]->*mark);
        }
        return values;
    }
};

TEST(JobSharedArea, SlaveWhoseLinesTheMasterReportsDoneFinishesWithoutCutting) {
    SharedAreaFixture f;
    f.master.master_polylines = {masterLine(1, 200), masterLine(2, 400)};
    f.master.done_ids = {1, 2};
    f.master.grants = {farAway()};
    // The job is built from what the scripted master holds at this moment, so its lines have to be
    // set before. The far-away grant covers none of them, and the job asks the master about each
    // line instead of cutting it.
    auto job = Job::fromMaster(3);

    EXPECT_TRUE(job->execute(&f.controller));

    EXPECT_EQ(job->state, kJobDone);
    EXPECT_EQ(f.master.requestsOf("checkPolylineDone"),
              (Lines{"checkPolylineDone 1", "checkPolylineDone 2"}));
    EXPECT_DOUBLE_EQ(job->done_length, 100);
    EXPECT_TRUE(callsOf(f.controller.trace(), "movePath").empty());
    ASSERT_FALSE(f.reporter.reports.empty());
    EXPECT_EQ(f.reporter.reports.back().event, kJobFinishEvent);
}

// A part is never divided between heads: the line from x = 1200 lies outside the grant that ends
// at 700, so all three lines of part 7 stay out, even the two that would fit. The line at 500 has
// no part and is judged alone, and one own line is enough for the wait to succeed.
TEST(JobSharedArea, APartWithALineOutsideTheGrantIsLeftToTheOtherHead) {
    SharedAreaFixture f;
    f.line(100, 150, 7);
    f.line(300, 350, 7);
    f.line(1200, 1250, 7);
    f.line(500, 550);
    f.master.grants = {FakeSharedAreaClient::area({0, 0, 0}, {700, 1000, 0})};

    EXPECT_TRUE(f.job.waitForWorkingArea(&f.controller));
    EXPECT_EQ(f.marks(&Polyline::in_own_area), (std::vector<bool>{false, false, false, true}));
}

// The line the head waited for is marked done by the master's server while the head confirms its
// area: nothing is left in the own area, so the page pass ends rather than searching for ever.
TEST(JobSharedArea, ExecutionEndsThePassWhenTheOwnAreaEmptiedDuringTheWait) {
    SharedAreaFixture f;
    Polyline& line = f.line(100, 150);
    f.master.grants = {wholeTable(), farAway()};
    int requests = 0;
    f.master.on_request = [&](const std::string& name) {
        // The test on the name comes first, so only area requests are counted and other calls to
        // the master do not shift the fourth one.
        if (name == "requestArea" && ++requests == 4) {
            line.done = true;
        }
    };

    EXPECT_TRUE(f.job.execute(&f.controller));
    EXPECT_EQ(requests, 4);
    EXPECT_TRUE(callsOf(f.controller.trace(), "movePath").empty());
}

// Each row ends the wait at a different point. A grant whose low and high X are both 100 has no
// width and is shown as a full table, not as a refusal. In the confirmation row the far-away grant
// makes the head wait, the whole table then covers its line, and only the request confirming that
// area is refused.
TEST(JobSharedArea, RefusalsAndStopsEndTheWait) {
    const struct {
        const char* what;
        std::deque<Grant> grants;
        bool stop;
        const char* text;
    } cases[] = {
        {"refused", {FakeSharedAreaClient::refusal()}, false, "Failed to obtain requested working area !"},
        {"empty grant",
         {FakeSharedAreaClient::area({100, 0, 0}, {100, 1000, 0})},
         false,
         "Job Working-area Fully Ocupied !"},
        {"confirmation refused",
         {farAway(), wholeTable(), FakeSharedAreaClient::refusal()},
         false,
         "Error confirming working area !"},
        {"stop while waiting", {farAway()}, true, ""},
    };
    for (const auto& c : cases) {
        SharedAreaFixture f;
        f.line(100, 150);
        f.master.grants = c.grants;
        f.controller.stopAfterCalls = c.stop ? 0 : -1;

        EXPECT_FALSE(f.job.waitForWorkingArea(&f.controller)) << c.what;
        EXPECT_EQ(f.status(), c.text) << c.what;
        // The flag must not stay set after a failed wait, because confirmAreaAtHead agrees without
        // asking the master as long as it is set.
        EXPECT_FALSE(f.job.claiming_areas) << c.what;
    }
}

// The first round and each tenth one after it show the text, so 21 refused rounds, counted from 0,
// show it in rounds 0, 10 and 20. The second row needs 23 grants because moving away uses up two.
// Its target of x = 80 is the start of the leftmost line, 100, less the extent of 20.
TEST(JobSharedArea, WaitingShowsWhyEveryTenRoundsAndRestartsTheSpindle) {
    const struct {
        const char* what;
        bool shared;
        int refusedRequests;  // the master moving away claims its way and its place once
        const char* text;
        Lines moves;
    } cases[] = {
        {"own lines outside the grant", false, 21, "Waiting while Working-area Ocupied !", {}},
        {"master with only the slave's lines left",
         true,
         23,
         "Waiting until Slave finishes !",
         {"moveTo 80 100 0 10000"}},
    };
    for (const auto& c : cases) {
        SharedAreaFixture f;
        f.prefs->shared_wa_x_plus_ext = 20;
        f.line(100, 150).shared = c.shared;
        f.line(300, 400).shared = c.shared;
        f.controller.currentTool = 1;
        f.controller.spindleRunning = true;
        f.master.grants.assign(size_t(c.refusedRequests), farAway());
        std::vector<int> rounds;  // each round whose text the next request found
        f.master.on_request = [&](const std::string&) {
            if (!f.status().empty()) {
                EXPECT_EQ(f.status(), c.text) << c.what;
                // A request sees the text of the round before it, so a text found after the first
                // sleep belongs to round 0. Clearing it makes each showing count once.
                rounds.push_back(f.clock.sleepCount() - 1);
                g_status_message.set(nullptr);
            }
        };

        EXPECT_TRUE(f.job.waitForWorkingArea(&f.controller)) << c.what;
        EXPECT_EQ(rounds, (std::vector<int>{0, 10, 20})) << c.what;
        // The spindle was running at the start. It is stopped once for the whole wait, not once a
        // round, and started again as the last recorded step.
        EXPECT_EQ(callsOf(f.controller.trace(), "spindleOff"), Lines{"spindleOff 0"}) << c.what;
        EXPECT_EQ(f.controller.trace().back(), "spindleOn") << c.what;
        EXPECT_EQ(callsOf(f.controller.trace(), "moveTo"), c.moves) << c.what;
        EXPECT_EQ(f.marks(&Polyline::in_own_area), (std::vector<bool>{true, true})) << c.what;
    }
}

// With two heads waiting, this one gives way towards its home: it lifts to the home height of 50,
// travels in X and lowers to 0 again. It claims the way before the place. The way's corners are
// start and target of the move, so on the low side the first corner has the larger X, 700 against
// 600.
TEST(JobSharedArea, MoreThanOneWaitingHeadBacksOffTowardsItsHome) {
    const struct {
        const char* what;
        double homeX;
        Lines moves;
        Lines claims;
    } cases[] = {
        {"home on the low side",
         0,
         {"moveTo 700 100 50 10000", "moveTo 600 100 50 10000", "moveTo 600 100 0 10000"},
         {"requestArea -1 700 100 0 | 700 100 600 100", "requestArea -1 600 100 0 | 600 100 600 100"}},
        {"home on the high side",
         1500,
         {"moveTo 700 100 50 10000", "moveTo 750 100 50 10000", "moveTo 750 100 0 10000"},
         {"requestArea -1 700 100 0 | 700 100 750 100", "requestArea -1 750 100 0 | 750 100 750 100"}},
    };
    for (const auto& c : cases) {
        SharedAreaFixture f;
        f.prefs->home_pos = {c.homeX, 0, 50};
        f.prefs->shared_wa_x_plus_ext = 40;
        f.prefs->shared_wa_x_minus_ext = 20;
        f.placeHead(700, kLineY);
        f.line(100, 150);
        f.master.grants = {farAway()};
        f.master.waiting_counts = {2};
        Lines texts;
        f.master.on_request = [&](const std::string&) {
            if (!f.status().empty()) {
                texts.push_back(f.status());
                g_status_message.set(nullptr);
            }
        };

        EXPECT_TRUE(f.job.waitForWorkingArea(&f.controller)) << c.what;
        EXPECT_EQ(callsOf(f.controller.trace(), "moveTo"), c.moves) << c.what;
        const Lines requests = f.master.requestsOf("requestArea");
        ASSERT_GE(requests.size(), 3u) << c.what;
        EXPECT_EQ(Lines(requests.begin() + 1, requests.begin() + 3), c.claims) << c.what;
        EXPECT_EQ(texts,
                  (Lines{"Waiting while Working-area Ocupied !", "Move away to clear other Working-areas !"}))
            << c.what;
        EXPECT_EQ(f.clock.sleptMilliseconds(), 3000) << c.what;
    }
}

// The master is contacted only on a shared table, outside a simulation and while no claim is under
// way; the first three rows succeed with an empty log. With no area granted there is nothing to
// confirm, so the call succeeds even with a refusal queued. Otherwise the granted corners are
// requested again with the current tool and head position, and the answer decides.
TEST(JobSharedArea, ConfirmingTheAreaAtTheHead) {
    const struct {
        const char* what;
        bool claiming, shared, simulating, granted, refused;
        bool confirmed;
        Lines log;
    } cases[] = {
        {"while claiming", true, true, false, true, true, true, {}},
        {"no shared table", false, false, false, true, true, true, {}},
        {"simulation", false, true, true, true, true, true, {}},
        {"nothing granted yet", false, true, false, false, true, true, {"getAreaCorners"}},
        {"granted area kept",
         false,
         true,
         false,
         true,
         false,
         true,
         {"getAreaCorners", "requestArea 2 150 100 0 | 0 0 500 500"}},
        {"master refuses",
         false,
         true,
         false,
         true,
         true,
         false,
         {"getAreaCorners", "requestArea 2 150 100 0 | 0 0 500 500 refused"}},
    };
    for (const auto& c : cases) {
        SharedAreaFixture f;
        f.prefs->shared_wa_enabled = c.shared;
        f.controller.simulation = c.simulating;
        f.controller.currentTool = 2;
        f.job.claiming_areas = c.claiming;
        if (c.granted) {
            point3d low{0, 0, 0}, high{500, 500, 0};
            f.master.grants = {FakeSharedAreaClient::area(low, high)};
            // The fake master has to hand out an area before there is one to confirm. The log is
            // then cleared, so it shows only what confirmAreaAtHead asks.
            f.master.requestArea(1, low, low, high);
            f.master.log.clear();
        }
        if (c.refused) {
            f.master.grants = {FakeSharedAreaClient::refusal()};
        }

        EXPECT_EQ(f.job.confirmAreaAtHead(f.controller), c.confirmed) << c.what;
        EXPECT_EQ(f.master.log, c.log) << c.what;
    }
}

TEST(JobSharedArea, SlaveJobFromTheMastersLines) {
    const struct {
        const char* what;
        bool reverse;
        std::vector<int> ids;
    } cases[] = {
        {"master's order", false, {11, 12, 13, 14}},
        {"parts reversed", true, {14, 13, 11, 12}},
    };
    for (const auto& c : cases) {
        SharedAreaFixture f;
        f.prefs->shared_wa_reverse_slave = c.reverse;
        f.prefs->tool_measuring_spindle_nr = 3;
        ToolBoxTable warehouse;
        warehouse.entries[1].holder = 4;  // tool 7
        const std::shared_ptr<ToolBoxTable> previous = currentToolbox();
        // The current toolbox now refers to a local object it does not own, so the previous one is
        // put back as soon as the job has been built.
        setCurrentToolbox(testsupport::unowned(&warehouse));
        f.master.master_polylines = {masterLine(11, 100, 2, 7), masterLine(12, 200, 2, 120),
                                     masterLine(13, 300, -1, 2), masterLine(14, 400, 5, 1)};
        f.master.material_thickness = 1.5;

        auto job = Job::fromMaster(5);
        setCurrentToolbox(previous);

        EXPECT_STREQ(job->name, "Master/slave job 5") << c.what;
        EXPECT_EQ(job->id, 5) << c.what;
        EXPECT_TRUE(job->slave_job) << c.what;
        EXPECT_EQ(job->state, kJobReady) << c.what;
        EXPECT_DOUBLE_EQ(job->total_length, 200) << c.what;
        EXPECT_EQ(job->thickness[0], 0) << c.what;
        EXPECT_EQ(job->thickness[1], 1.5) << c.what;
        EXPECT_EQ(job->thickness[99], 1.5) << c.what;
        EXPECT_EQ(job->box_min.x, 100) << c.what;
        EXPECT_EQ(job->box_max.x, 450) << c.what;
        std::vector<int> ids;
        for (unsigned i = 0; i < job->polylines.count; ++i) {
            const Polyline& line = *job->polylines[i];
            ids.push_back(line.id);
            EXPECT_TRUE(line.nofilter && line.in_own_area) << c.what;
            const struct {
                int tool, toolbox, part;
            } expected[] = {{4, 7, 2}, {3, 0, 2}, {2, 0, -1}, {1, 0, 5}};
            const auto& e = expected[line.id - 11];
            EXPECT_EQ(line.tool, e.tool) << c.what << line.id;
            EXPECT_EQ(line.toolbox_tool, e.toolbox) << c.what << line.id;
            EXPECT_EQ(line.part_id, e.part) << c.what << line.id;
        }
        EXPECT_EQ(ids, c.ids) << c.what;
    }
}

TEST(JobSharedArea, NoLinesFromTheMasterLeaveAnEmptyJob) {
    SharedAreaFixture f;
    f.master.material_thickness = 1.5;
    auto job = Job::fromMaster(5);
    EXPECT_EQ(job->state, kJobEmpty);
    EXPECT_EQ(job->total_length, 1);
    EXPECT_EQ(job->thickness[1], 0);
}

// The master's side.

struct TimedLine {
    // cut_time is a running time from the start of the job, not how long the line takes, which is
    // why it grows along the lists below.
    double x0, x1, cut_time;
    int part;
};

void addTimedLines(SharedAreaFixture& f, const std::vector<TimedLine>& lines) {
    for (const TimedLine& t : lines) {
        f.line(t.x0, t.x1, t.part).cut_time = t.cut_time;
    }
}

// Ten lines left to right, cut in that order, one a second.
std::vector<TimedLine> tenLines(bool rightToLeft = false) {
    std::vector<TimedLine> lines;
    for (int i = 0; i < 10; ++i) {
        const double x = rightToLeft ? 1100 - 100 * i : 200 + 100 * i;
        lines.push_back({x, x + 50, double(i + 1), -1});
    }
    return lines;
}

std::vector<int> sharedSlots(const SharedAreaFixture& f) {
    std::vector<int> slots;
    const std::vector<bool> shared = f.marks(&Polyline::shared);
    for (size_t i = 0; i < shared.size(); ++i) {
        if (shared[i]) {
            slots.push_back(int(i));
        }
    }
    return slots;
}

// Sharing is refused for a job without lines, for one already done, and for cut times that are
// still zero. A refusal has to zero the area corners, which start at 1 here to make that visible,
// and leave no line shared.
TEST(JobSharedArea, MasterRefusesToShareWithoutCutTimesOrWork) {
    const struct {
        const char* what;
        std::vector<TimedLine> lines;
        int state;
    } cases[] = {
        {"empty job", {}, kJobEmpty},
        {"job done", tenLines(), kJobDone},
        {"no simulation run", {{200, 250, 0, -1}, {300, 350, 0, -1}}, kJobReady},
    };
    for (const auto& c : cases) {
        SharedAreaFixture f;
        addTimedLines(f, c.lines);
        f.job.state = c.state;
        point3d minimum{1, 1, 1}, maximum{1, 1, 1};
        EXPECT_FALSE(f.job.splitForJobShare(0.3, minimum, maximum)) << c.what;
        EXPECT_EQ(minimum.x + minimum.y + maximum.x + maximum.y, 0) << c.what;
        EXPECT_EQ(f.job.countSharedPolylines(), 0) << c.what;
    }
}

TEST(JobSharedArea, MasterSharesTheFirstOrLastStretchOfItsCutTime) {
    std::vector<TimedLine> partSplit = tenLines();
    // The limit falls inside part 3: slot 6 has time 7 and slot 7 has time 8, so only one of them
    // lies in the last 30 %. Neither is shared then, which leaves slots 8 and 9.
    partSplit[6].part = partSplit[7].part = 3;
    const struct {
        const char* what;
        std::vector<TimedLine> lines;
        double homeX;
        double plusExtent;
        std::vector<int> shared;
        double areaLow, areaHigh;
    } cases[] = {
        {"job cut away from home: the last 30 %", tenLines(), 0, 0, {7, 8, 9}, 800, 1250},
        {"job cut towards home: the first 30 %", tenLines(true), 0, 0, {0, 1, 2}, 800, 1250},
        {"home on the high side", tenLines(), 1500, 0, {0, 1, 2}, 100, 550},
        {"table-end margins",
         {{200, 250, 1, -1},
          {300, 350, 2, -1},
          {1450, 1480, 3, -1},
          {400, 450, 4, -1},
          {210, 260, 9, -1},
          {600, 650, 10, -1}},
         0,
         20,
         {2, 5},
         500,
         1580},
        {"parts kept whole", partSplit, 0, 0, {8, 9}, 900, 1250},
    };
    for (const auto& c : cases) {
        SharedAreaFixture f;
        f.prefs->home_pos = {c.homeX, 0, 50};
        f.prefs->shared_wa_x_plus_ext = c.plusExtent;
        addTimedLines(f, c.lines);
        point3d minimum, maximum;

        EXPECT_TRUE(f.job.splitForJobShare(0.3, minimum, maximum)) << c.what;
        // In the table-end row position outweighs time: slot 2 at x = 1450 is shared though it is
        // cut early, and slot 4 at x = 210 is kept though its time is 9.
        EXPECT_EQ(sharedSlots(f), c.shared) << c.what;
        EXPECT_EQ(f.job.countSharedPolylines(), int(c.shared.size())) << c.what;
        EXPECT_EQ(minimum.x, c.areaLow) << c.what;
        EXPECT_EQ(maximum.x, c.areaHigh) << c.what;
        EXPECT_EQ(minimum.y, 0) << c.what;
        EXPECT_EQ(maximum.y, 200) << c.what;
        EXPECT_TRUE(f.job.shared_job) << c.what;
    }
}

TEST(JobSharedArea, MasterServesAndMarksTheSharedLines) {
    SharedAreaFixture f;
    Polyline& first = f.line(100, 150);
    f.line(200, 250);
    Polyline& done = f.line(300, 350);
    Polyline& outside = f.line(1100, 1150);
    Polyline& last = f.line(400, 450);
    for (Polyline* line : {&first, &done, &outside, &last}) {
        line->shared = true;
    }
    done.done = true;
    const point3d low{0, 0, 0}, high{1000, 1000, 0};
    Polyline stranger;

    // The search passes over the line that is not shared, the finished one and the one beyond x =
    // 1000. It goes on from the line handed out last; null or a line the job does not hold starts
    // it from the beginning.
    EXPECT_EQ(f.job.nextPolylineInArea(nullptr, low, high), &first);
    EXPECT_EQ(f.job.nextPolylineInArea(&first, low, high), &last);
    EXPECT_EQ(f.job.nextPolylineInArea(&last, low, high), nullptr);
    EXPECT_EQ(f.job.nextPolylineInArea(&stranger, low, high), &first);

    EXPECT_FALSE(f.job.markPolylineDone(99));
    EXPECT_TRUE(f.job.markPolylineDone(last.id));
    // Marking again still reports success, because the id is known, but must not add the 50 mm a
    // second time.
    EXPECT_TRUE(f.job.markPolylineDone(last.id));
    EXPECT_TRUE(last.done);
    EXPECT_EQ(f.job.last_done_id, last.id);
    EXPECT_DOUBLE_EQ(f.job.done_length, 50) << "a line marked twice counts once";
    EXPECT_EQ(f.job.nextPolylineInArea(&first, low, high), nullptr);
}

TEST(JobSharedArea, MasterMarksWhileItsWorkerExecutesLosingNoMark) {
    SharedAreaFixture f;
    constexpr int kLines = 20;
    for (int i = 0; i < kLines; ++i) {
        // Slots alternate between the master's own lines, x = 100 to 295, and the shared ones from
        // x = 1000 on, so both threads mark neighbouring entries of one list.
        f.line(100 + 10 * i, 105 + 10 * i);
        f.line(1000 + 10 * i, 1005 + 10 * i).shared = true;
    }
    f.prefs->shared_wa_x_plus_ext = 50;
    // The other head holds the right half.
    f.master.fallback = FakeSharedAreaClient::area({0, 0, 0}, {700, 1000, 0});
    std::atomic<int> marked{0};
    std::atomic<bool> over{false};
    std::thread server([&] {
        // Marking starts once the job runs. The over flag ends this wait even if the run finishes
        // before the thread has seen it executing; without it the join could block for ever.
        while (!f.job.executing && !over) {
            std::this_thread::yield();
        }
        const point3d low{700, 0, 0}, high{1500, 1000, 0};
        for (Polyline* line = f.job.nextPolylineInArea(nullptr, low, high); line;
             line = f.job.nextPolylineInArea(line, low, high)) {
            marked += f.job.markPolylineDone(line->id) ? 1 : 0;
            std::this_thread::yield();
        }
    });

    const bool completed = f.job.execute(&f.controller);
    over = true;
    // The join comes before the checks, so they read the marks and totals after the server's last
    // change.
    server.join();

    EXPECT_TRUE(completed);
    EXPECT_EQ(marked, kLines);
    EXPECT_EQ(f.marks(&Polyline::done), std::vector<bool>(2 * kLines, true));
    // 40 lines of 5 mm make 200; an update lost by either thread would leave less. Only the 20 own
    // lines are cut by this head, hence 20 movePath calls.
    EXPECT_DOUBLE_EQ(f.job.done_length, 2 * kLines * 5);
    EXPECT_EQ(callsOf(f.controller.trace(), "movePath").size(), size_t(kLines));
    EXPECT_EQ(f.job.state, kJobDone);
}

}  // namespace
