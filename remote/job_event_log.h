// The job log: one line of comma-separated values for every job event reported, appended to
// qorcontrol_log.csv in the profile folder, so the machine keeps its own record of what it started,
// stopped, cancelled and finished, from the production server or not.
//
// A line: the event name in double quotes, the local date and time, the job name in double quotes
// (not escaped), for a finish the number of cut lines of tools 1 to 5, each part ending with a comma.
// Events come from the GTK thread and from the job worker; one line is written whole under a lock.
#pragma once

#include "jobs/job_status.h"

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

class Job;

// Seconds since 1970 on the machine's clock, read for the job's start and end times and the log's
// time stamps. A test installs a source of its own (none: the system clock).
using JobTimeSource = int64_t (*)();
void setJobTimeSource(JobTimeSource source);
int64_t jobTimeNow();

class JobEventLog {
  public:
    JobEventLog() = default;
    ~JobEventLog();
    JobEventLog(const JobEventLog&) = delete;
    JobEventLog& operator=(const JobEventLog&) = delete;

    // Opens the file at the first event and keeps it open; a file that cannot be opened is skipped
    // silently and tried again at the next event.
    void append(Job& job, JobEvent event);

    // qorcontrol_log.csv in the profile folder as the environment names it now.
    static std::string filePath();

  private:
    std::mutex mutex_;
    FILE* file_ = nullptr;
};

// The program's job log, open from its first line until the process ends.
JobEventLog& processJobLog();
