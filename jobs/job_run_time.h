// The time a job has run: the sum of its runs since it last started from its beginning, so that a
// resumed run goes on from the time of the runs before and the time stands still between runs and
// after the last. While a run goes on, its time is the controller's job timer, which the run resets
// as it begins.
#pragma once

#include <mutex>

class QorControl;

class JobRunTime {
  public:
    // From the job's beginning: no time run yet.
    void restart();
    // A run begins on the controller, whose job timer starts from 0 now.
    void begin(QorControl& controller);
    // The run has ended: its time is kept and stands still.
    void end();
    // Seconds run so far, less the pauses when asked.
    double seconds(bool lessPaused) const;

  private:
    mutable std::mutex mutex_;
    double earlier_[2] = {0, 0};     // seconds of the ended runs: with pauses, less pauses
    QorControl* running_ = nullptr;  // the controller of the run under way; none between runs
};
