// jobrun [--prefs FILE] [--max-time SECONDS] JOB: loads JOB as the program loads a job file, runs it
// on the simulated machine (the Null Driver in simulated time under the real controller and planners)
// with the preferences of FILE or the defaults, and prints the final state, the length cut (of a
// program job, the length of its actions passed), the simulated job time and the wall time. After
// SECONDS of simulated time (default one day), or as many seconds of wall time, the job is stopped
// as the operator would stop it. Exit status 1 when the job cannot be read or its run fails.
#include "jobs/job.h"
#include "platform/clock.h"
#include "program/cnc_program.h"
#include "tools/common/tool_prefs.h"
#include "tools/jobrun/time_limited_controller.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr double kOneDay = 86400;      // s
constexpr double kLongestLimit = 1e9;  // s: about 30 years, still a wait the clock can count

// A positive number of seconds; false for anything else.
bool readSeconds(const char* text, double* seconds) {
    char* end = nullptr;
    *seconds = strtod(text, &end);
    return end != text && *end == '\0' && *seconds > 0 && *seconds <= kLongestLimit;
}

double cutLength(const Job& job) {
    return job.cnc_program ? job.cnc_program->progress.load() : double(job.done_length);
}

}  // namespace

int main(int argc, char** argv) {
    setlocale(LC_NUMERIC, "C");
    const char* file = nullptr;
    std::vector<ToolOption> options = {{"--max-time", "SECONDS"}};
    const std::unique_ptr<QorControlPrefs> prefs =
        loadToolPrefs("jobrun", "JOB", argc, argv, &file, &options);
    if (!prefs) {
        return 1;
    }
    double maxSeconds = kOneDay;
    if (options[0].value && !readSeconds(options[0].value, &maxSeconds)) {
        fprintf(stderr, "jobrun: --max-time takes a number of seconds above 0, not '%s'\n", options[0].value);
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
    TimeLimitedController controller(*prefs, *job, maxSeconds);
    const int64_t wallStart = platform::monotonicNanoseconds();
    const bool completed = job->execute(&controller);
    const double wallSeconds = double(platform::monotonicNanoseconds() - wallStart) / 1e9;

    if (controller.limitReached()) {
        fprintf(stderr, "jobrun: stopped at the time limit of %g s\n", maxSeconds);
    }
    printf("state: %s\n", jobStateLabel(job->state));
    printf("cut length: %.1f mm\n", cutLength(*job));
    printf("simulated job time: %.1f s\n", controller.getSimulatedTime() / 1000);
    printf("wall time: %.3f s\n", wallSeconds);
    return completed ? 0 : 1;
}
