// The share of a job done as a client polls it while the job runs on the bus-drive controller: the
// client asks getJobProgress at every call the controller makes on the simulated machine (each bus
// tick, each input read, each output written between the paths), so it also asks in the instants
// between a path's end and the run's count of it.
#include "control/controller_use.h"
#include "jobs/job.h"
#include "jobs/polyline.h"
#include "program/cnc_program.h"
#include "tests/remote/remote_bus_fixture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace jobprogress {

constexpr double kWidth = 20;   // mm
constexpr double kHeight = 10;  // mm
constexpr int kRectangles = 3;

struct Progress {
    double done = -1;  // ExecCurveLen + ExecPerim
    double total = -1;
};

Progress progressOf(const std::string& reply) {
    Progress p;
    double elapsed = 0, inPath = 0, finished = 0;
    int status = 0;
    if (std::sscanf(reply.c_str(),
                    "OK: ElapsedTime=%lf Status=%d ExecCurveLen=%lf ExecPerim=%lf TotalPerim=%lf", &elapsed,
                    &status, &inPath, &finished, &p.total) == 5) {
        p.done = inPath + finished;
    }
    return p;
}

// Rectangles side by side: each one a closed line whose corners cut it into four sections.
std::shared_ptr<Job> cutListJob(const testsupport::TempDir&) {
    auto job = std::make_shared<Job>();
    for (int i = 0; i < kRectangles; ++i) {
        const double x = 10 + i * (kWidth + 5);
        const point3d corners[] = {
            {x, 10, 0}, {x + kWidth, 10, 0}, {x + kWidth, 10 + kHeight, 0}, {x, 10 + kHeight, 0}, {x, 10, 0}};
        job->addPolyline(new Polyline(5, corners), 1, 50, 0, 0);
    }
    job->markChanged();  // counts the total
    job->state = kJobReady;
    return job;
}

// The same rectangles as a program, a rapid move between them, after the first lines given.
std::shared_ptr<Job> programJobAfter(const testsupport::TempDir& dir, const char* first) {
    const std::string path = dir.file("rectangles.cnc");
    std::ofstream text(path);
    text << first;
    for (int i = 0; i < kRectangles; ++i) {
        const double x = 10 + i * (kWidth + 5);
        text << "G0 X" << x << " Y10\nG1 X" << x + kWidth << " Y10 F3000\nG1 Y" << 10 + kHeight << "\nG1 X"
             << x << "\nG1 Y10\n";
    }
    text.close();
    auto job = std::make_shared<Job>();
    job->is_drawing = false;
    job->state = kJobReady;
    job->cnc_program = std::make_unique<CncProgram>(path.c_str(), nullptr, false, nullptr, false);
    return job;
}

std::shared_ptr<Job> programJob(const testsupport::TempDir& dir) {
    return programJobAfter(dir, "");
}

// The program switching an output on first (an extraction, say), which a resumed run switches on again
// as it comes back to the work.
std::shared_ptr<Job> outputProgramJob(const testsupport::TempDir& dir) {
    return programJobAfter(dir, "M1003\n");
}

class JobProgressBus : public ctrltest::RemoteBusTest {
  protected:
    JobProgressBus()
        : RemoteBusTest([](QorControlPrefs& p) {
              p.home_pos = {0, 0, 20};
              p.enable_mode_3d = true;
          }) {
        c().mustHome = false;
        for (int tool = 0; tool <= 2; ++tool) {
            c().tools[tool].active = true;
        }
    }
    ~JobProgressBus() override {
        m().setCallHook(nullptr);
        setCurrentJob(nullptr);
    }
};

// The resumed row's program is stopped as it cuts its second rectangle (it ends the rectangle in hand),
// stopped again as the resumed run switches its output on again, before it passes over the done
// actions, and then run to its end: the polls go on through the three runs.
TEST_F(JobProgressBus, TheDoneLengthNeverStepsBackAndEndsOnTheTotal) {
    const struct {
        const char* name;
        std::shared_ptr<Job> (*make)(const testsupport::TempDir&);
        int stops;
    } rows[] = {
        {"cut list", cutListJob, 0}, {"program", programJob, 0}, {"resumed program", outputProgramJob, 2}};
    const double total = kRectangles * 2 * (kWidth + kHeight);
    testsupport::TempDir dir;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::shared_ptr<Job> job = row.make(dir);
        setCurrentJob(job);
        ask("getJobProgress");  // the client logs in before the run
        std::vector<double> seen;
        int runs = 0;
        m().setCallHook([&](const testsupport::RecordedCall&) {
            seen.push_back(progressOf(ask("getJobProgress")).done);
            const bool stopHere = runs == 1 ? seen.back() > total / 2 : runs == 2;
            if (runs <= row.stops && stopHere) {
                job->cnc_program->stop_request = true;
            }
        });
        {
            const ControllerUse run(ControllerHold::kWork);  // the machine held as the job's worker holds it
            ASSERT_TRUE(run);
            while (++runs <= row.stops) {
                ASSERT_FALSE(job->execute(run.get())) << "run " << runs;
            }
            ASSERT_TRUE(job->execute(run.get()));
        }
        m().setCallHook(nullptr);

        ASSERT_FALSE(seen.empty());
        const auto fall = std::is_sorted_until(seen.begin(), seen.end());
        EXPECT_TRUE(fall == seen.end()) << "poll " << fall - seen.begin() << " of " << seen.size() << ": "
                                        << *(fall - 1) << " then " << *fall;
        EXPECT_GE(std::set<double>(seen.begin(), seen.end()).size(), 20u) << "counted along the paths";
        const Progress end = progressOf(ask("getJobProgress"));
        EXPECT_NEAR(end.total, total, 1e-3);
        EXPECT_NEAR(end.done, total, 1e-3);
        EXPECT_NEAR(seen.back(), total, 1e-3) << "the last call of the run";
    }
}

}  // namespace jobprogress
