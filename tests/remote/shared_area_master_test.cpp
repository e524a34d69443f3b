// The master's shared working areas over a loopback client: granting areas on a 0..1000 table, the
// job share and the walk through its lines, bad input, a job replaced between two fetches, and the
// records read from another thread while a head asks for areas.
#include "remote/ctrl_shared_areas.h"
#include "remote/work_area_marks.h"
#include "tests/remote/remote_job_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using ctrltest::RemoteJobTest;

namespace {

class SharedAreaMaster : public RemoteJobTest {
  protected:
    SharedAreaMaster() {
        prefs_->limit_min = {0, 0, 0};
        prefs_->limit_max = {1000, 1000, 0};
    }

    // Four lines of 50 mm along X at x 100, 300, 500 and 700 (y 100), cut at 1, 2, 3 and 4 s of the
    // simulation run, executing. A 30 % share gives the other head the last two: their box, x 500
    // to 750 and y 100, grown by 100.
    std::shared_ptr<Job> installShareJob() {
        std::vector<Polyline*> lines;
        for (int i = 0; i < 4; ++i) {
            const double x = 100 + 200 * i;
            lines.push_back(line({{x, 100, 0}, {x + 50, 100, 0}}));
            lines.back()->cut_time = i + 1;
        }
        const std::shared_ptr<Job> job = installJob(lines);
        job->state = kJobExecuting;
        return job;
    }

    // The first words of a polyline reply: its id.
    static std::string polylineHead(int id) { return "OK: Polyline " + std::to_string(id) + "/-1 "; }
    std::string nextPolylineHead(const char* command) {
        const std::string reply = askRaw(command);
        return reply.substr(0, reply.find('/') + 4);
    }
};

TEST_F(SharedAreaMaster, AreasAreGrantedClampedAndCutBackFromTheOtherOne) {
    expectReplies({
        {"getNRegisteredSharedWorkingAreas", "OK: 0"},
        {"requestSharedWorkingArea 0 100 500 0 0 500 1000 1",
         "OK: 0.000000 0.000000 to 500.000000 1000.000000"},
        // to the right of area 0 over a rectangle overlapping it: cut back to start at its maximum X
        {"requestSharedWorkingArea 1 800 500 300 0 1000 1000 2",
         "OK: 500.000000 0.000000 to 1000.000000 1000.000000"},
        {"getNRegisteredSharedWorkingAreas", "OK: 2"},
        // the point inside area 0 fails and leaves area 1 as it was
        {"requestSharedWorkingArea 1 200 500 600 0 1000 1000 3", "ERROR: Cannot allocate working area"},
        {"getSharedWorkingArea 1",
         "OK: 800.000000 500.000000 from 500.000000 0.000000 to 1000.000000 1000.000000 tool 2"},
        // corners swapped
        {"requestSharedWorkingArea 1 800 500 1000 1000 600 0 3",
         "OK: 600.000000 0.000000 to 1000.000000 1000.000000"},
        // beyond the limits
        {"requestSharedWorkingArea 1 800 500 600 -50 1400 1200 3",
         "OK: 600.000000 0.000000 to 1000.000000 1000.000000"},
        // widened to hold the point
        {"requestSharedWorkingArea 1 900 500 600 0 700 400 3",
         "OK: 600.000000 0.000000 to 900.000000 500.000000"},
        // empty once clamped: stored, but refused
        {"requestSharedWorkingArea 1 1000 500 1200 0 1300 1000 -1", "ERROR: Cannot allocate working area"},
        {"getSharedWorkingArea 1",
         "OK: 1000.000000 500.000000 from 1000.000000 0.000000 to 1000.000000 1000.000000 tool -1"},
        {"waitingSharedWorkingAreas", "OK: 1 waiting"},
        {"getSharedWorkingArea 0",
         "OK: 100.000000 500.000000 from 0.000000 0.000000 to 500.000000 1000.000000 tool 1"},
    });
    EXPECT_TRUE(g_work_area_redraw.exchange(false));
}

TEST_F(SharedAreaMaster, AnAreaIsSeparatedInXOrNotAtAll) {
    SharedWorkingArea other;
    other.registered = true;
    other.area_min = {0, 0, 0};
    other.area_max = {1000, 400, 0};
    struct Case {
        point3d point, low, high;
        bool granted;
        double lowX, highX;
    };
    const Case cases[] = {
        // above a strip across the whole table: no cut in X can separate them
        {{500, 700, 0}, {0, 0, 0}, {1000, 1000, 0}, false, 0, 1000},
        // clear of the other area in Y: no overlap, nothing cut
        {{500, 700, 0}, {0, 500, 0}, {1000, 1000, 0}, true, 0, 1000},
        // the other area's edge on the range's end is no cut
        {{500, 700, 0}, {1000, 0, 0}, {1000, 1000, 0}, false, 1000, 1000},
    };
    for (const Case& c : cases) {
        point3d low = c.low, high = c.high;
        EXPECT_EQ(fitSharedWorkingArea(c.point, &other, {0, 0, 0}, {1000, 1000, 0}, low, high), c.granted);
        if (c.granted) {
            EXPECT_EQ(low.x, c.lowX);
            EXPECT_EQ(high.x, c.highX);
        }
    }
    point3d low{0, 0, 0}, high{1000, 1000, 0};
    other.registered = false;  // an area never granted is no obstacle
    EXPECT_TRUE(fitSharedWorkingArea({500, 200, 0}, &other, {0, 0, 0}, {1000, 1000, 0}, low, high));
}

TEST_F(SharedAreaMaster, WaitingCountsOnlyRegisteredAreasWithANegativeTool) {
    expectReplies({
        {"requestSharedWorkingArea 0 100 500 0 0 500 1000 1",
         "OK: 0.000000 0.000000 to 500.000000 1000.000000"},
        {"requestSharedWorkingArea 1 200 500 600 0 1000 1000 -5", "ERROR: Cannot allocate working area"},
        {"waitingSharedWorkingAreas", "OK: 0 waiting"},
        {"requestSharedWorkingArea 0 100 500 0 0 500 1000 -2",
         "OK: 0.000000 0.000000 to 500.000000 1000.000000"},
        {"waitingSharedWorkingAreas", "OK: 1 waiting"},
    });
}

TEST_F(SharedAreaMaster, JobShareAndTheWalkThroughItsLines) {
    installShareJob();
    expectReplies({
        {"requestJobShare 0 30", "ERROR: Uninitialized working area"},
        {"requestSharedWorkingArea 0 0 0 0 0 1000 1000 1",
         "OK: 0.000000 0.000000 to 1000.000000 1000.000000"},
        {"requestJobShare 0 10", "ERROR: Invalid share percent"},
        {"requestJobShare 0 90", "ERROR: Invalid share percent"},
        {"requestJobShare 0 30", "OK: 400.000000 0.000000 to 850.000000 200.000000"},
    });
    EXPECT_EQ(server().countSharedWorkingAreas(), 1);
    EXPECT_EQ(nextPolylineHead("getNextSharedWorkingAreaPolyline 0 1"), polylineHead(2));
    EXPECT_EQ(nextPolylineHead("getNextSharedWorkingAreaPolyline 0"), polylineHead(3));
    EXPECT_EQ(ask("getNextSharedWorkingAreaPolyline 0"), "ERROR: No poly");
    EXPECT_EQ(nextPolylineHead("getNextSharedWorkingAreaPolyline 0"), polylineHead(2));  // from the start
    expectReplies({
        {"checkPolylineDone 2", "OK: Status = 0"},
        {"markPolylineDone 2", "OK: Done"},
        {"checkPolylineDone 2", "OK: Status = 1"},
    });
    EXPECT_EQ(nextPolylineHead("getNextSharedWorkingAreaPolyline 0 1"), polylineHead(3));
    EXPECT_EQ(askRaw("getNextSharedWorkingAreaPolyline 0 1"),
              "OK: Polyline 3/-1 T1 S10000.0 N2 X700.000 Y100.000 Z0 X750.000 Y100.000 Z0  D0 \r\n");
}

TEST_F(SharedAreaMaster, JobShareRefusesJobsWithoutLinesToShare) {
    ask("requestSharedWorkingArea 0 0 0 0 0 1000 1000 1");
    EXPECT_EQ(ask("requestJobShare 0 30"), "ERROR: Invalid Job");
    const std::shared_ptr<Job> job = installShareJob();
    job->state = kJobDone;
    EXPECT_EQ(ask("requestJobShare 0 30"), "ERROR: Invalid Job");
    installJob({line({{0, 0, 0}, {10, 0, 0}})});  // never simulated: no cut times
    EXPECT_EQ(ask("requestJobShare 0 30"), "ERROR: No lines");
    EXPECT_EQ(server().countSharedWorkingAreas(), 1);  // asked for, though refused
}

// The cursor of the old job must not be followed into the new one, nor into freed memory.
TEST_F(SharedAreaMaster, AJobReplacedBetweenTwoFetchesIsWalkedFromTheStart) {
    ask("requestSharedWorkingArea 0 0 0 0 0 1000 1000 1");
    installShareJob();
    ASSERT_EQ(ask("requestJobShare 0 30"), "OK: 400.000000 0.000000 to 850.000000 200.000000");
    EXPECT_EQ(nextPolylineHead("getNextSharedWorkingAreaPolyline 0 1"), polylineHead(2));
    installShareJob();  // the first job is deleted here
    ASSERT_EQ(ask("requestJobShare 0 30"), "OK: 400.000000 0.000000 to 850.000000 200.000000");
    EXPECT_EQ(nextPolylineHead("getNextSharedWorkingAreaPolyline 0"), polylineHead(2));
    setCurrentJob(nullptr);
    EXPECT_EQ(ask("getNextSharedWorkingAreaPolyline 0"), "ERROR: No job loaded");
}

TEST_F(SharedAreaMaster, BadInputIsRefusedAndChangesNothing) {
    expectReplies({
        {"requestSharedWorkingArea", "ERROR: Invalid working area"},
        {"requestSharedWorkingArea 0 1 2 3 4 5 6", "ERROR: Invalid working area parameters"},
        {"requestSharedWorkingArea 2 1 2 3 4 5 6 1", "ERROR: Cannot allocate working area"},
        {"requestSharedWorkingArea -1 1 2 3 4 5 6 1", "ERROR: Cannot allocate working area"},
        {"getSharedWorkingArea", "ERROR: Invalid working area"},
        {"getSharedWorkingArea 0", "ERROR: Cannot get shared working area"},
        {"getSharedWorkingArea 2", "ERROR: Cannot get shared working area"},
        {"getSharedWorkingArea -1", "ERROR: Cannot get shared working area"},
        {"setSharedWorkingAreaBorder", "ERROR: Invalid working area."},
        {"setSharedWorkingAreaBorder 2 1 0 0", "ERROR: Invalid working area."},
        {"setSharedWorkingAreaBorder -1 1 0 0", "ERROR: Invalid working area."},
        {"setSharedWorkingAreaBorder 0", "ERROR: Invalid number of points."},
        {"setSharedWorkingAreaBorder 0 0", "ERROR: Invalid number of points."},
        {"setSharedWorkingAreaBorder 0 16385 0 0", "ERROR: Invalid number of points."},
        {"setSharedWorkingAreaBorder 0 2 1 2 3", "ERROR: Insuficient number of XY coords."},
        {"requestJobShare", "ERROR: Invalid working area"},
        {"requestJobShare 2 30", "ERROR: Invalid working area"},
        {"requestJobShare 0", "ERROR: Invalid share percent"},
        {"getNextSharedWorkingAreaPolyline", "ERROR: Invalid working area"},
        {"getNextSharedWorkingAreaPolyline 2", "ERROR: Invalid working area"},
        {"getNextSharedWorkingAreaPolyline 1", "ERROR: Invalid working area"},
        {"markPolylineDone", "ERROR: Invalid polyline ID"},
        {"markPolylineDone 1", "ERROR: No job loaded"},
        {"checkPolylineDone", "ERROR: Invalid polyline ID"},
        {"checkPolylineDone 1", "ERROR: No job loaded"},
        {"getNRegisteredSharedWorkingAreas", "OK: 0"},
        {"requestSharedWorkingArea 0 0 0 0 0 1000 1000 1",
         "OK: 0.000000 0.000000 to 1000.000000 1000.000000"},
        {"getNextSharedWorkingAreaPolyline 0", "ERROR: No job loaded"},
    });
    const std::shared_ptr<Job> job = installShareJob();
    job->state = kJobReady;
    expectReplies({
        {"getNextSharedWorkingAreaPolyline 0", "ERROR: Not executing"},
        {"markPolylineDone 99", "ERROR: Poly not found"},
        {"checkPolylineDone 99", "OK: Status = 0"},
    });
}

TEST_F(SharedAreaMaster, BordersUpToSixteenThousandPointsAreTaken) {
    g_work_area_redraw = false;
    EXPECT_EQ(ask("setSharedWorkingAreaBorder 1 3 0 0 10 0 10 10"), "OK: Border defined.");
    EXPECT_TRUE(g_work_area_redraw.exchange(false));
    std::string longest = "setSharedWorkingAreaBorder 0 16384";
    for (int i = 0; i < 16384; ++i) {
        longest += " " + std::to_string(i % 1000) + " 5";
    }
    EXPECT_EQ(ask(longest), "OK: Border defined.");
}

// Another thread reads the records while a head is granted one of two rectangles in turn: every
// read is one of them whole, never a mix (and the sanitizers see no race).
TEST_F(SharedAreaMaster, RecordsReadOnAnotherThreadDuringAllocationsAreWhole) {
    CtrlServer& master = server();
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!done) {
            int tool;
            point3d point, low, high;
            if (master.readSharedWorkingArea(1, tool, point, low, high)) {
                const bool first = tool == 1 && point.x == 600 && low.x == 500 && high.y == 1000;
                const bool second = tool == 2 && point.x == 900 && low.x == 800 && high.y == 900;
                torn += first || second ? 0 : 1;
            }
            master.countSharedWorkingAreas();
        }
    });
    for (int i = 0; i < 200; ++i) {
        ask(i % 2 ? "requestSharedWorkingArea 1 900 500 800 0 1000 900 2"
                  : "requestSharedWorkingArea 1 600 500 500 0 1000 1000 1");
    }
    done = true;
    reader.join();
    EXPECT_EQ(torn, 0);
}

}  // namespace
