// The GTK side of the remote job commands (remote/job_request.h) and the job requests the refresh
// timer defers. GTK thread only.
#pragma once

#include <string>

// With a remote request pending, the waiting connection's command is served (openJobFile of the
// command server) and the request cleared; else the deferred request of code is run unless the
// controller runs: the next queued production-server job, or the file entry's job loaded again.
void handleServerJobRequest(int code);
void idleOpenJobFile(const std::string& path);
// job 0 or below: the next queued job.
void idleDownloadServerJob(int job);
// The operator's start, unless the controller is missing or already runs.
void idleStartJob();
