// The production-server poll: every pool_server_timeout seconds, fetches the next queued job while
// the machine has nothing to do and the operator has no window open. GTK thread.
#pragma once

#include <gtk/gtk.h>

// A fetch is under way (the fetch runs GTK iterations, in which the timer may fire again).
inline bool g_server_poll_active = false;

// The timer's callback: false, which removes the timer, once enable_pool_server is off; else true.
gboolean onServerJobPollTimer(gpointer data);

// The poll's period (ms) for pool_server_timeout seconds: at least a second, so a setting of 0 or
// below never polls the server without pause.
unsigned serverPollPeriodMs(int seconds);
