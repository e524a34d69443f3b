// Seek mode: from the manual controls, the head follows the pointer over the work area in X and Y
// (the work area's pointer handler writes the controller's seek target) until the manual controls
// close, the right button ends it, or a stop or pause comes. The controller's manual motion runs on a
// worker; the GTK thread keeps the GUI alive meanwhile.
#pragma once

#include "commands/job_execution.h"

#include <gtk/gtk.h>

// clicked of seek_target_button.
void on_seek_target_button_clicked(GtkButton* button, gpointer data);
// The seek worker: the controller's manual motion under the worker protocol (argument ignored).
void* seekTargetThread(void* argument);

// Replaces how the seek worker is posted (requestThread by default; none puts it back), so tests can
// make the post fail.
void installSeekPoster(JobRunPoster poster);
