// The job log's lines: their format, the tool counts of a finish, where the file lies, and whole
// lines from many threads at once.
#include "remote/job_event_log.h"
#include "jobs/job.h"
#include "remote/prod_server.h"
#include "tests/remote/prod_server_peer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <regex>
#include <sstream>
#include <thread>

namespace prodtest {
namespace {

// Members are built in this order: the folder, then USERPROFILE pointing at it, so what log
// appends lands in a fresh folder. The constructor fixes the job time, which is why the expected
// lines can spell it out; the destructor puts nullptr back for later tests.
class JobEventLogTest : public testing::Test {
  protected:
    JobEventLogTest() { setJobTimeSource(fixedJobTime); }
    ~JobEventLogTest() override { setJobTimeSource(nullptr); }

    // A cut line of the tool.
    static Polyline* line(int tool) {
        auto* made = new Polyline;
        made->tool = tool;
        return made;
    }

    testsupport::TempDir dir;
    testsupport::ScopedEnv profile{"USERPROFILE", dir.path()};
    JobEventLog log;
};

using JobEventLog = JobEventLogTest;

TEST_F(JobEventLog, LinesNameTheEventTimeAndJob) {
    Job job;
    snprintf(job.name, sizeof job.name, "Order \"7\", part A");
    // Tool 1 occurs three times and tool 5 twice, hence 3, 0, 0, 0, 2 in the finish line; 0, 7 and
    // -1 fall outside the five counted tools.
    for (int tool : {1, 5, 1, 0, 5, 1, 7, -1}) {
        job.polylines.append(line(tool));
    }
    // A contour with tool 1 must not raise that count of 3 to 4.
    job.contours.append(line(1));
    log.append(job, kJobStartEvent);
    log.append(job, kJobStopEvent);
    log.append(job, kJobCancelEvent);
    log.append(job, kJobFinishEvent);
    log.append(job, kJobClearQueueEvent);
    EXPECT_EQ(testsupport::readFile(dir.file("qorcontrol_log.csv")),
              "\"Start\",  2024/3/5 14:7:9,\"Order \"7\", part A\",\n"
              "\"Stop\",  2024/3/5 14:7:9,\"Order \"7\", part A\",\n"
              "\"Cancel\",  2024/3/5 14:7:9,\"Order \"7\", part A\",\n"
              "\"Finnish\",  2024/3/5 14:7:9,\"Order \"7\", part A\",  3,  0,  0,  0,  2,\n"
              "\"ClearQueue\",  2024/3/5 14:7:9,\"Order \"7\", part A\",\n");
}

// With pages, every page's lines count, not only the current page's.
TEST_F(JobEventLog, AFinishCountsTheLinesOfAllPages) {
    Job job;
    for (const std::vector<int>& tools : {std::vector<int>{1, 2}, std::vector<int>{2, 3, 4}}) {
        auto* page = new JobPage;
        for (int tool : tools) {
            page->polylines.append(line(tool));
        }
        job.pages.append(page);
    }
    // With the first page current, counting it alone would give 1, 1, 0, 0, 0; both pages together
    // give 1, 2, 1, 1, 0.
    job.firstPage();
    log.append(job, kJobFinishEvent);
    EXPECT_EQ(testsupport::readFile(dir.file("qorcontrol_log.csv")),
              "\"Finnish\",  2024/3/5 14:7:9,\"\",  1,  2,  1,  1,  0,\n");
}

// Without USERPROFILE the profile folder falls back to HOME, then to the working folder; a folder
// that cannot take the file is skipped until it can.
TEST_F(JobEventLog, TheFileLiesInTheProfileFolder) {
    {
        testsupport::ScopedEnv noProfile("USERPROFILE", std::nullopt);
        testsupport::ScopedEnv noHome("HOME", std::nullopt);
        ScopedWorkingFolder working(dir.path());
        // The leading :: is needed because JobEventLog in this namespace names the fixture.
        EXPECT_EQ(::JobEventLog::filePath(), "./qorcontrol_log.csv");
    }
    const std::string missing = dir.file("later");
    testsupport::ScopedEnv later("USERPROFILE", missing);
    Job job;
    // The folder does not exist yet, so this event is lost, not kept for later: the file read
    // below holds the stop alone.
    log.append(job, kJobStartEvent);
    ASSERT_EQ(mkdir(missing.c_str(), 0755), 0);
    log.append(job, kJobStopEvent);
    EXPECT_EQ(testsupport::readFile(missing + "/qorcontrol_log.csv"), "\"Stop\",  2024/3/5 14:7:9,\"\",\n");
}

TEST_F(JobEventLog, NothingIsWrittenWhileTheLogIsOff) {
    testsupport::ScopedPrefs prefs;
    ScopedProdReporter reporter(log);
    Job job;
    // These go through the reporter, unlike the direct log.append calls of the other tests, which
    // write with no preference set.
    job.reportStatus(kJobStartEvent, nullptr, -1);
    job.reportStatus(kJobFinishEvent, nullptr, -1);
    EXPECT_EQ(access(dir.file("qorcontrol_log.csv").c_str(), F_OK), -1);
    EXPECT_EQ(job.start_time, fixedJobTime()) << "the times are kept all the same";
}

TEST_F(JobEventLog, ThreadsWriteWholeLines) {
    constexpr int kThreads = 8, kEvents = 100;
    std::vector<std::unique_ptr<Job>> jobs;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        jobs.push_back(std::make_unique<Job>());
        snprintf(jobs.back()->name, sizeof jobs.back()->name, "job %d", t);
        jobs.back()->polylines.append(line(t % 5 + 1));
        // The raw pointer is taken by value, so a later push_back that moves the vector's storage
        // does not disturb a running thread.
        threads.emplace_back([this, job = jobs.back().get()] {
            for (int i = 0; i < kEvents; ++i) {
                log.append(*job, i % 2 ? kJobFinishEvent : kJobStartEvent);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Each job has one line with one tool, so a finish shows a single 1 and four 0. Mixed lines
    // fail the match; lost ones show in the count of 8 * 100 = 800.
    const std::regex whole(
        "\"Start\",  2024/3/5 14:7:9,\"job [0-7]\",|\"Finnish\",  2024/3/5 14:7:9,\"job [0-7]\",(  "
        "[01],){5}");
    std::istringstream lines(testsupport::readFile(dir.file("qorcontrol_log.csv")));
    int count = 0;
    for (std::string text; std::getline(lines, text); ++count) {
        EXPECT_TRUE(std::regex_match(text, whole)) << text;
    }
    EXPECT_EQ(count, kThreads * kEvents);
}

}  // namespace
}  // namespace prodtest
