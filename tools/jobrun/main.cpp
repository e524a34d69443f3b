// jobrun [--prefs FILE] JOB: loads JOB as the program loads a job file, runs it on the simulated
// machine (the Null Driver in simulated time under the real controller and planners) with the
// preferences of FILE or the defaults, and prints the final state, the length cut, the simulated job
// time and the wall time. Exit status 1 when the job cannot be read or its run fails.
#include "control/controller_feed.h"
#include "jobs/job.h"
#include "platform/clock.h"
#include "tools/common/tool_prefs.h"

#include <clocale>
#include <cstdio>

int main(int argc, char** argv) {
    setlocale(LC_NUMERIC, "C");
    const char* file = nullptr;
    const std::unique_ptr<QorControlPrefs> prefs = loadToolPrefs("jobrun", "JOB", argc, argv, &file);
    if (!prefs) {
        return 1;
    }
    // The monotonic clock counts nanoseconds: no need to measure the rate.
    g_tsc_ticks_per_second = platform::currentClock().rate();

    std::unique_ptr<Job> job = Job::fromFile(file);
    if (job->state == kJobEmpty) {
        fprintf(stderr, "jobrun: cannot read a job from '%s'\n", file);
        return 1;
    }
    job->simulation = true;
    QorControlFeed controller(*prefs, true);
    const int64_t wallStart = platform::monotonicNanoseconds();
    const bool completed = job->execute(&controller);
    const double wallSeconds = double(platform::monotonicNanoseconds() - wallStart) / 1e9;

    printf("state: %s\n", jobStateLabel(job->state));
    printf("cut length: %.1f mm\n", double(job->done_length));
    printf("simulated job time: %.1f s\n", controller.getSimulatedTime() / 1000);
    printf("wall time: %.3f s\n", wallSeconds);
    return completed ? 0 : 1;
}
