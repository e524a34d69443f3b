// The marks the job execution commands share with the status refresh, the job loading and the
// measuring commands. GTK thread only: the command server hands its start request to this thread.
#pragma once

#include <gtk/gtk.h>

// A start is under way (set after its resume and running tests, cleared on every way out).
inline bool g_start_in_progress = false;
// The forced start's call of the start: skip the work-area wait once (the start clears it).
inline bool g_forced_start = false;
// The start without tools' call of the start: the run keeps its tool outputs off.
inline bool g_run_without_tools = false;
// The refresh started the next repetition: the start does not announce the copies again, and
// clears it.
inline bool g_repetition_restart = false;
// What the refresh calls for the next repetition; the start sets it to itself when none is set.
using JobRestartHandler = void (*)(GtkAction* action, gpointer data);
inline JobRestartHandler g_job_restart_handler = nullptr;
// While set, the refresh does not start the job on the machine's autostart input: the operator
// closed the restart question. Every start that passes the question clears it.
inline bool g_autostart_blocked = false;
// The material thickness was measured for this job (the measurement sets it, a load clears it): the
// start does not measure again.
inline bool g_material_measured = false;
// The execution-time estimate runs the current job on its own controller.
inline bool g_simulation_in_progress = false;
