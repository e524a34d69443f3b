// The options the command line sets at start and the workers read afterwards.
#pragma once

#include <atomic>

// Homing is wanted: cleared by "-n" and "-N", which skip it (the job-run worker then leaves the head
// where a job ended instead of homing again).
extern std::atomic<bool> g_do_homing;
// "-x", a finished download or program load asking for its job to run: the next status refresh
// starts the current job once.
extern std::atomic<bool> g_autostart;
// A job file was named without "-a": the refresh quits the main loop once that job's run is done.
extern std::atomic<bool> g_exit_after_run;
// "-F": the start command centres the view on the head when a job starts.
extern std::atomic<bool> g_follow_head;
