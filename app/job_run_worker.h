// The job-run worker: the thread the start command posts to run the current job on the controller.
// It brackets the job's execution with the worker protocol, recovers a run stopped from a pause,
// leaves the machine safe, parks or homes after a finished job, and raises the requests the refresh
// timer acts on once it has seen g_worker_finished.
#pragma once

#include <atomic>

// End-of-run requests: measure the tool length or radius, start the job's next repetition. The
// worker stores them before it publishes g_worker_finished (release), and the refresh timer reads
// them only after it has seen that mark (acquire), so a request is never missed or seen early.
extern std::atomic<bool> g_measure_length_request;
extern std::atomic<bool> g_measure_radius_request;
extern std::atomic<bool> g_repeat_request;
// Set by a worker refused because the machine was another's as it began (another thread's work took it
// after the start's look at the holds); the start clears it as it posts, and the refresh, at the end of
// the run it sees, tells the operator, since the start does not wait for its worker.
extern std::atomic<bool> g_job_run_refused;

// Worker entry (argument unused), posted with requestThread(runJobThread, nullptr, false) after the
// start command's own checks. A stop found before the run starts returns at once with the marks as
// they are: the start command does not wait for this worker. The run counter g_worker_runs advances
// at every end, that one too.
void* runJobThread(void* argument);
