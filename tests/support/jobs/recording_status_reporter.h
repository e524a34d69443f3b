// RecordingStatusReporter: installed as the job status reporter for one test, it keeps every event
// a job reports, and puts the previous reporter back when the test ends.
#pragma once

#include "jobs/job.h"

#include <string>
#include <vector>

namespace testsupport {

class RecordingStatusReporter : public JobStatusReporter {
  public:
    struct Report {
        std::string job_name;
        JobEvent event;
        QorControl* controller;
        int cause;
    };

    RecordingStatusReporter() : previous_(g_job_status_reporter) { g_job_status_reporter = this; }
    ~RecordingStatusReporter() override { g_job_status_reporter = previous_; }
    RecordingStatusReporter(const RecordingStatusReporter&) = delete;
    RecordingStatusReporter& operator=(const RecordingStatusReporter&) = delete;

    void report(Job& job, JobEvent event, QorControl* controller, int cause) override {
        reports.push_back({job.name, event, controller, cause});
    }

    std::vector<Report> reports;

  private:
    JobStatusReporter* previous_;
};

}  // namespace testsupport
