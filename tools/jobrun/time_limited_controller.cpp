/*
 * Stops a job at its limit by two routes: the run's own checkStop compares the simulated time, and
 * a watcher thread waits out the wall time. Both end in stopJob. The destructor joins the watcher,
 * so the job must outlive the controller.
 */
#include "tools/jobrun/time_limited_controller.h"

#include "jobs/job.h"
#include "program/cnc_program.h"

#include <chrono>

namespace {

// How often the stop is told again after the limit: the job may clear its marks as a run starts.
constexpr std::chrono::milliseconds kRepeatStop(100);

}  // namespace

TimeLimitedController::TimeLimitedController(const QorControlPrefs& prefs, Job& job, double seconds)
    : QorControlFeed(prefs, true), job_(job), seconds_(seconds) {
    watcher_ = std::thread([this] { watchWallTime(); });
}

TimeLimitedController::~TimeLimitedController() {
    {
        // The flag changes under the mutex, so the watcher cannot miss the wake-up between testing
        // it and going to sleep.
        std::lock_guard<std::mutex> lock(mutex_);
        finished_ = true;
    }
    wake_.notify_all();
    watcher_.join();
}

bool TimeLimitedController::checkStop(bool poll) {
    // Simulated time is in milliseconds, the limit in seconds.
    if (getSimulatedTime() >= seconds_ * 1000) {
        stopJob();
    }
    return QorControlFeed::checkStop(poll);
}

void TimeLimitedController::stopJob() {
    reached_ = true;
    stopRequested = true;
    job_.stop_requested = true;
    if (job_.cnc_program) {
        job_.cnc_program->stop_request = true;
    }
}

void TimeLimitedController::watchWallTime() {
    std::unique_lock<std::mutex> lock(mutex_);
    // True means that the controller is being destroyed before the limit, so nothing is left to
    // stop.
    if (wake_.wait_for(lock, std::chrono::duration<double>(seconds_), [this] { return finished_; })) {
        return;
    }
    do {
        stopJob();
    } while (!wake_.wait_for(lock, kRepeatStop, [this] { return finished_; }));
}
