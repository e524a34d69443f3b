// What the soft-PLC host learns from the shell once the program has installed its environment: the
// current job and its material, and the command server's shared working areas.
#include "app/startup_plc_environment.h"

#include "control/plc_environment.h"
#include "jobs/job.h"
#include "jobs/polyline.h"
#include "remote/ctrl_server.h"
#include "tests/support/control/scoped_prefs.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The square 0..100 in X and Y, closed.
Polyline* shellSquare(int tool) {
    // The fifth point repeats the first corner, which closes the outline. The result is a bare new
    // object: the tests hand it on at once, to the job's contours or to a shared_ptr.
    const std::vector<point3d> points{{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}, {0, 0, 0}};
    Polyline* square = new Polyline(int(points.size()), points.data());
    square->tool = tool;
    return square;
}

class StartupPlcEnvironment : public testing::Test {
  protected:
    void SetUp() override {
        // The probe at 5000, 5000 lies beyond these limits and still counts as material while no
        // job is current.
        prefs->limit_max = {1000, 1000, 100};
        installShellPlcEnvironment();
    }
    void TearDown() override {
        installPlcEnvironment(nullptr);
        setCurrentJob(nullptr);
        // The test body's server is a local and already destroyed by now, so this pointer must not
        // outlive the test.
        g_command_server = nullptr;
    }
    testsupport::ScopedPrefs prefs;
};

TEST_F(StartupPlcEnvironment, TheJobAndItsMaterialContours) {
    PlcEnvironment& shell = plcEnvironment();
    EXPECT_FALSE(shell.jobShowsBlockNumber());
    EXPECT_TRUE(shell.pointInMaterial(5000, 5000)) << "no job: anywhere";

    auto job = std::make_shared<Job>();
    // With this contour in the job the answer depends on the point: 50, 50 lies inside the square
    // and 150, 50 outside.
    job->contours.append(shellSquare(-1));
    job->state = kJobReady;
    setCurrentJob(job);
    EXPECT_TRUE(shell.pointInMaterial(50, 50));
    EXPECT_FALSE(shell.pointInMaterial(150, 50));
    EXPECT_FALSE(shell.jobShowsBlockNumber());
    // A ready job does not show its block number; the executing flag alone turns the answer over.
    job->executing = true;
    EXPECT_TRUE(shell.jobShowsBlockNumber());
}

TEST_F(StartupPlcEnvironment, TheSharedAreasOfTheCommandServer) {
    PlcEnvironment& shell = plcEnvironment();
    // The -1 start values match none of the expected results, so 3, 10 and 20 can only come from
    // the later successful call.
    int tool = -1;
    double x = -1, y = -1;
    EXPECT_FALSE(shell.sharedArea(0, &tool, &x, &y)) << "no command server";
    EXPECT_FALSE(shell.pointInSharedAreaJob(0, 50, 50));

    CtrlServer server(0, "127.0.0.1");
    ASSERT_FALSE(server.stopRequested());
    g_command_server = &server;
    point3d minimum, maximum;
    ASSERT_TRUE(server.allocateSharedWorkingArea(0, 3, point3d{10, 20, 0}, minimum, maximum));
    server.defineSharedWorkingAreaBorder(0, std::shared_ptr<const Polyline>(shellSquare(1)));
    EXPECT_TRUE(shell.sharedArea(0, &tool, &x, &y));
    EXPECT_EQ(tool, 3);
    EXPECT_DOUBLE_EQ(x, 10);
    EXPECT_DOUBLE_EQ(y, 20);
    EXPECT_TRUE(shell.pointInSharedAreaJob(0, 50, 50));
    EXPECT_FALSE(shell.pointInSharedAreaJob(0, 150, 50));
    EXPECT_FALSE(shell.pointInSharedAreaJob(1, 50, 50)) << "area 1 has no outline";
}

}  // namespace
