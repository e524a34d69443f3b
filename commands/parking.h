// Parking: the operator's move to the park position (or home) from the menu, its worker, and the
// job-run worker's wait for a free park position on a shared table at the end of a run.
#pragma once

#include "commands/job_execution.h"

#include <gtk/gtk.h>

class QorControl;
struct PathPoint;
struct point3d;

// Menu goto_park_position. On a shared table the master must grant the way to park_pos first; the
// head registers where it stands afterwards whatever happened. GTK thread.
void on_goto_park_position_activate(GtkAction* action, gpointer data);
// Worker entry (argument ignored): bare head, back to the first head, then the park route at the
// manual speed with a stop check between moves, and the vacuum off. Returns null.
void* parkThread(void* argument);
// How the park command posts its worker (requestThread unless a test installs another; none puts
// requestThread back).
void installParkPoster(JobRunPoster poster);

// In the job-run worker: on a shared table waits, round by round on the controller's clock, until the
// master grants the way to target (a stop returns at once without moving), then moves there at the
// fastest feed.
void moveToParkPosition(const PathPoint& target);
// Asks the master for the way from the head to target, for the head's tool: true when granted and
// the grant holds target in X and Y; false too without a shared-area client.
bool parkWayGranted(QorControl& controller, const point3d& target);
