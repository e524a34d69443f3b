/*
 * Adds up a job's run time under one mutex, so seconds() finds a run either live on the controller
 * or already kept, never both.
 */
#include "jobs/job_run_time.h"

#include "control/controller.h"

// A run under way stays attached and goes on counting.
void JobRunTime::restart() {
    std::lock_guard<std::mutex> lock(mutex_);
    earlier_[0] = earlier_[1] = 0;
}

void JobRunTime::begin(QorControl& controller) {
    std::lock_guard<std::mutex> lock(mutex_);
    controller.resetJobTimer();
    running_ = &controller;
}

void JobRunTime::end() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!running_) {
        return;
    }
    for (bool lessPaused : {false, true}) {
        earlier_[lessPaused] += running_->getElapsedTime(lessPaused);
    }
    running_ = nullptr;
}

double JobRunTime::seconds(bool lessPaused) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return earlier_[lessPaused] + (running_ ? running_->getElapsedTime(lessPaused) : 0);
}
