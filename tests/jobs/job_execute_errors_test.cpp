/*
 * Runs jobs against a recording controller and checks how a run ends when it is refused, fails, is
 * stopped or only simulates. The tests compare two records: the controller's trace of calls and
 * the status reports. In the reports code 0 opens a run, 3 goes with kJobDone and 1 with
 * kJobError. A refused run leaves both records empty, while one that fails later keeps its opening
 * report and the calls made so far. Tests that install a local toolbox table must put the previous
 * one back before that table goes away.
 */
#include "jobs/job.h"

#include "config/toolbox_current.h"
#include "program/cnc_program.h"
#include "tests/jobs/job_execute_testing.h"
#include "tests/support/control/scoped_log.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include "tests/support/control/unowned.h"

namespace {

using jobexec::ExecuteFixture;
using jobexec::Lines;
using jobexec::Points;

const Points kLine = {{10, 0, 0}, {20, 0, 0}};

TEST(JobExecuteErrors, NothingStartsWithoutAJobAControllerOrAfterAStop) {
    struct Case {
        const char* what;
        std::function<bool(ExecuteFixture&)> run;
    } cases[] = {
        {"no controller",
         [](ExecuteFixture& f) {
             f.add(kLine, 1);
             return f.job.execute(nullptr);
         }},
        {"an empty job", [](ExecuteFixture& f) { return f.job.execute(&f.controller); }},
        {"a ready job with nothing to cut",
         [](ExecuteFixture& f) {
             f.job.state = kJobReady;
             return f.job.execute(&f.controller);
         }},
        {"a stop at the start",
         [](ExecuteFixture& f) {
             f.add(kLine, 1);
             // The stop is in force before the first call, so not even the opening report is sent.
             f.controller.stopAfterCalls = 0;
             return f.job.execute(&f.controller);
         }},
    };
    for (const auto& c : cases) {
        ExecuteFixture f;
        EXPECT_FALSE(c.run(f)) << c.what;
        EXPECT_TRUE(f.controller.trace().empty()) << c.what;
        EXPECT_TRUE(f.reporter.reports.empty()) << c.what;
    }
}

TEST(JobExecuteErrors, ALineBeyondTheHeadToolsIsRefusedBeforeAnyMotion) {
    ExecuteFixture f;
    testsupport::ScopedLog log;
    f.add(kLine, 1);
    f.add(kLine, 6);
    // The tools of the whole list are checked first: the line on tool 1 could be cut, but the line
    // on tool 6 behind it holds back both.
    EXPECT_FALSE(f.job.execute(&f.controller));
    EXPECT_TRUE(f.controller.trace().empty());
    EXPECT_TRUE(f.reporter.reports.empty());
    EXPECT_NE(log.text().find("tool 6"), std::string::npos) << log.text();
}

TEST(JobExecuteErrors, AFailedWarehouseChangeStopsTheRun) {
    ExecuteFixture f;
    testsupport::ScopedLog log;
    f.prefs->use_toolbox = true;
    ToolBoxTable table;
    const std::shared_ptr<ToolBoxTable> previous = currentToolbox();
    setCurrentToolbox(testsupport::unowned(&table));
    // This line names no warehouse tool and is cut, so the failure comes between two lines of a
    // running job.
    f.add(kLine, 1);
    Polyline& line = f.add({{10, 5, 0}, {20, 5, 0}}, 1);
    line.toolbox_tool = 101;  // no such warehouse entry: the change cannot succeed
    EXPECT_FALSE(f.job.execute(&f.controller));
    setCurrentToolbox(previous);
    EXPECT_EQ(f.reports(), (Lines{"0 -1 none", "1 -1 controller"}));
    EXPECT_FALSE(line.done);
    EXPECT_EQ(f.controller.trace().back(), "movePath 10 10000 0 10,0,0 20,0,0")
        << "nothing after the first line";
    EXPECT_FALSE(f.job.executing);
    EXPECT_NE(log.text().find("warehouse tool 101"), std::string::npos) << log.text();
}

// Plays the operator's stop command from another thread at the first change to tool 2.
class StopAtToolTwo : public testsupport::RecordingController {
  public:
    explicit StopAtToolTwo(Job& job) : job_(job) {
        simulation = false;
        jobexec::activateDefaultTools(*this);
    }
    void selectTool(int tool, bool flag) override {
        RecordingController::selectTool(tool, flag);
        // Only the first change triggers the stop: the second run selects tool 2 again and must
        // get through.
        if (tool == 2 && !stopped_) {
            stopped_ = true;
            job_.stop_requested = true;
        }
    }

  private:
    Job& job_;
    bool stopped_ = false;
};

TEST(JobExecuteErrors, AStopRequestEndsTheRunSilentlyAndTheNextRunSkipsWhatWasCut) {
    testsupport::ScopedPrefs prefs;
    testsupport::VirtualClock clock;
    testsupport::RecordingStatusReporter reporter;
    Job job;
    StopAtToolTwo controller(job);
    Polyline* lines[3];
    const int tools[3] = {1, 2, 1};
    for (int i = 0; i < 3; ++i) {
        lines[i] = new Polyline(2, Points{{10, double(i), 0}, {20, double(i), 0}}.data());
        // The job takes over the lines; the raw pointers stay usable for the checks while it
        // lives.
        job.addPolyline(lines[i], tools[i], 10, 0, 0);
    }
    // The change to tool 2 comes ahead of the second line's path, so the flag ends the run with
    // just the first line cut.
    EXPECT_FALSE(job.execute(&controller));
    EXPECT_EQ(reporter.reports.size(), 1u) << "the start only";
    EXPECT_TRUE(lines[0]->done);
    EXPECT_FALSE(lines[1]->done);
    EXPECT_FALSE(job.executing);

    controller.clearTrace();
    // The test does not clear stop_requested itself, so this run can succeed only because execute
    // does not carry the old request over.
    EXPECT_TRUE(job.execute(&controller));
    EXPECT_EQ(jobexec::callsOf(controller.trace(), "movePath"),
              (Lines{"movePath 10 10000 0 10,1,0 20,1,0", "movePath 10 10000 0 10,2,0 20,2,0"}));
}

// Only the reports handed the controller know that it simulates; the simulation run marks its job.
TEST(JobExecuteErrors, ReportsHandedASimulatingControllerAreDropped) {
    ExecuteFixture f;
    f.controller.simulation = true;
    Polyline& line = f.add(kLine, 1);
    EXPECT_TRUE(f.job.execute(&f.controller));
    // The opening report carries no controller and gets through; the closing one would carry it
    // and is dropped.
    EXPECT_EQ(f.reports(), Lines{"0 -1 none"});
    EXPECT_GT(line.cut_time, 0) << "the job time at which it was cut";
    EXPECT_EQ(f.job.done_length, 10);
}

TEST(JobExecuteErrors, AProgramJobRunsItsProgram) {
    struct Case {
        int stopAfterCalls;
        bool result;
        int state;
        Lines reports;
    } cases[] = {
        {-1, true, kJobDone, {"0 -1 none", "3 -1 controller"}},
        {1, false, kJobError, {"0 -1 none", "1 -1 controller"}},
    };
    for (const auto& c : cases) {
        ExecuteFixture f;
        testsupport::TempDir dir;
        const std::string path = dir.file("square.cnc");
        // The temporary stream closes at the end of this statement, so the text is written out
        // before the program is made from it.
        std::ofstream(path) << "G1 X10 Y0 F600\nG1 X10 Y10\nG1 X0 Y10\n";
        f.job.is_drawing = false;
        f.job.state = kJobReady;
        f.job.cnc_program = std::make_unique<CncProgram>(path.c_str(), nullptr, false, nullptr, false);
        f.controller.stopAfterCalls = c.stopAfterCalls;
        EXPECT_EQ(f.job.execute(&f.controller), c.result) << c.stopAfterCalls;
        EXPECT_EQ(f.job.state, c.state);
        EXPECT_EQ(f.reports(), c.reports);
        EXPECT_FALSE(f.controller.trace().empty());
    }
}

}  // namespace

namespace {

TEST(JobExecuteErrors, WarehouseToolChanges) {
    struct Case {
        const char* what;
        bool warehouse;
        int tool;
        bool result;
        int inUse;
    } cases[] = {
        {"no warehouse", false, 9, true, 3},
        {"the tool in use", true, 9, true, 3},
        {"a tool already on its holder", true, 8, true, 2},
        {"no such entry", true, 101, false, 3},
    };
    for (const auto& c : cases) {
        ExecuteFixture f;
        ToolBoxTable table;
        // Entries and holders refer to each other and have to agree: entry 2 sits on holder 1, and
        // entry 3, the one in use, belongs to holder 2.
        table.entries[2].holder = 1;
        table.holder_tool[1] = 2;
        table.entries[3].holder = 2;
        table.holder_tool[2] = 3;
        table.tool_in_use = 3;
        const std::shared_ptr<ToolBoxTable> previous = currentToolbox();
        setCurrentToolbox(testsupport::unowned(c.warehouse ? &table : nullptr));
        // Tool 9 stands for entry 3 and tool 8 for entry 2, six lower. A successful change moves
        // tool_in_use to the new entry; a failed one, or a run without a warehouse, leaves it at
        // 3.
        EXPECT_EQ(f.job.changeWarehouseTool(&f.controller, c.tool), c.result) << c.what;
        setCurrentToolbox(previous);
        EXPECT_EQ(table.tool_in_use, c.inUse) << c.what;
    }
}

}  // namespace
