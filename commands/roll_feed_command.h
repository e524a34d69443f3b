// The operator's feed of the material roll by one page, from the menu or the roll-feed input that the
// status refresh watches. The feed runs on a worker while the GUI waits.
#pragma once

#include "commands/job_execution.h"

#include <gtk/gtk.h>

// A roll feed is under way (set once the guards passed, cleared on every way out).
extern bool g_roll_feed_in_progress;

// Menu feed_roll_page. Without a job the feed runs on a new empty job, which stays current. GTK
// thread only.
void on_feed_roll_page_activate(GtkAction* action, gpointer data);
// Worker entry (argument ignored): the current job fed by one page by hand. Returns null.
void* feedRollPageThread(void* argument);
// How the feed posts its worker (requestThread unless a test installs another; none puts
// requestThread back).
void installRollFeedPoster(JobRunPoster poster);
