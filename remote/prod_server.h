// The production server's side of a job: the download of the next job or of a material's geometry,
// the uploads of values measured at the workplace, and the reports of job events (with the job log
// written before each). Every request is an HTTP GET below the base URL of the preference
// userver_url: "<base>/workplace" for downloads and reports, "<base>/machine" for uploads, with the
// user agent "qorcontrol" and Basic authorization from the preferences. Redirections are never
// followed, so the credentials reach only the configured host. The link is plain HTTP, as the
// server expects.
#pragma once

#include "jobs/job_status.h"

#include <memory>

class Job;
class JobEventLog;

// The workplace every request names: QORPROD_WORKPLACE, else the host name. Set at start-up.
extern char g_workplace_name[1024];
void loadWorkplaceName();

// The n of a job that only keeps the server URL, for uploads when no job is loaded.
constexpr int kUploadOnlyServerJob = -10;

// n > 0: the geometry of material n; kUploadOnlyServerJob: an empty job keeping the server URL, no
// request made; any other n: the next job queued for the workplace (a server job). A cut-job
// document is read as such; a body that reads as a program (as a job file's structure tells) is
// written to qorcontrol_curr_job.cnc in the working folder and becomes a program job, marked
// downloaded so that it cannot start outside programs; any other body leaves the job empty.
// The caller reads the outcome from the job's state, download_status, download_error (the status
// text when no body came or the status was no success) and server_message.
std::unique_ptr<Job> jobFromServer(const char* baseUrl, int n);

// One named value to the machine resource, with the user agent and credentials of the last download
// or report. false without a server URL, name or value, or when the server does not answer 2xx.
bool uploadServerValue(const Job& job, const char* name, const char* value);
// The name followed by the index ("%d") unless it is 0; the value printed "%lg".
bool uploadIndexedServerValue(const Job& job, const char* name, int index, double value);

// Reports a job event: the start or end time, the job log line when log_jobs_to_file is set, and,
// for a server job, the request. Server failures are ignored: the run goes on whatever the answer.
class ProdServerReporter : public JobStatusReporter {
  public:
    // Lines go to the log given, by default the program's job log.
    explicit ProdServerReporter(JobEventLog* log = nullptr);
    void report(Job& job, JobEvent event, QorControl* controller, int cause) override;

  private:
    JobEventLog& log_;
};

// Makes the program's reporter g_job_status_reporter (kept until the process ends).
void installProdServerReporter();
