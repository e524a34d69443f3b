// The GTK timers the program runs from the end of start-up until its main loop ends.
#pragma once

// Adds the 150 ms status refresh; the production-server poll every pool_server_timeout seconds when
// enable_pool_server is set and no command-line job is to quit the program; the 82 ms spindle-current
// sampler when spindle-current limiting is on or head tool 1 limits its current.
void startPeriodicTimers();
