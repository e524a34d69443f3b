// Thread priorities, best effort: without the privilege a raise is refused, which is logged once and
// otherwise ignored, so an unprivileged machine runs everything at normal priority.
#pragma once

// The calling thread to time-critical priority, or highest when that is refused; log: also
// logSchedulerPolicy.
void raiseThreadPriority(bool log);
// The calling thread to normal priority, or highest when normal is refused; log: also
// logSchedulerPolicy.
void setNormalThreadPriority(bool log);
// Writes "scheduler: NAME\n" with the calling thread's policy ("scheduler: SCHED_OTHER\n" normally)
// to the program log.
void logSchedulerPolicy();
