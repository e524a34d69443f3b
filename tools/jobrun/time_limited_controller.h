// The simulated machine of jobrun with a time limit, since no operator stands by to press stop: once
// the job has run for the limit in simulated time, or for as long in wall time (a program that loops
// without moving takes no simulated time at all), the job is stopped as the operator would stop it.
#pragma once

#include "control/controller_feed.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

class Job;

class TimeLimitedController : public QorControlFeed {
  public:
    TimeLimitedController(const QorControlPrefs& prefs, Job& job, double seconds);
    ~TimeLimitedController() override;

    // The stop checks of the run look at the simulated time too.
    bool checkStop(bool poll) override;
    bool limitReached() const { return reached_; }

  private:
    // The operator's stop: the controller, the job and its program are told to stop.
    void stopJob();
    void watchWallTime();

    Job& job_;
    double seconds_;
    std::atomic<bool> reached_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool finished_ = false;
    std::thread watcher_;
};
