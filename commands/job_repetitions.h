// How many copies of the current job the runs make. The counters live in the preferences and are saved
// at once, so they survive a restart; the status refresh counts the copies as the runs end.
#pragma once

#include <gtk/gtk.h>

// Menu set_job_repetitions: asks for the number of copies (cancel, and anything below 2, is none) and
// starts counting at copy 1. GTK thread only.
void on_set_job_repetitions_activate(GtkAction* action, gpointer data);
