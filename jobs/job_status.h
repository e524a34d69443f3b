// What a job reports about its runs, and to whom: the production server and the job log fill in a
// reporter; until one is installed reports go nowhere.
#pragma once

class Job;
class QorControl;

enum JobEvent { kJobStartEvent = 0, kJobStopEvent, kJobCancelEvent, kJobFinishEvent, kJobClearQueueEvent };

class JobStatusReporter {
  public:
    virtual ~JobStatusReporter() = default;
    // controller: the one that ran the job, or none. cause: the stop cause, negative when the
    // controller's own alarm is the cause.
    virtual void report(Job& job, JobEvent event, QorControl* controller, int cause) = 0;
};

// The installed reporter, or none. Installed before jobs exist and kept while any may report.
extern JobStatusReporter* g_job_status_reporter;
