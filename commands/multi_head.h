// The commands of a multi-head machine: the slave head's take-over of the master's job, the slave
// mode switch and the shared working-area settings. GTK thread only.
#pragma once

#include <gtk/gtk.h>

struct point3d;

// Set while runMasterJob works (it may home and run nested main loops), so the next refresh does
// not enter it again.
inline bool g_master_job_in_progress = false;

// From the slave's refresh while the master runs job number: makes the master's lines for this head
// the current job and starts it (start and end: the job share the master gave, which it keeps for
// the fetch). An empty share re-registers the head where it stands.
void runMasterJob(int number, const point3d& start, const point3d& end);
// Menu multi_head_swa_slave (a check item). Slave mode needs shared working areas and no command
// server of its own; switching saves the preferences and drops the loaded job.
void on_multi_head_swa_slave_activate(GtkAction* action, gpointer data);
// Menu multihead_shared_work_area_settings: the shared working-area dialog over the preferences,
// saved at once on OK. The running shared-area client keeps its settings until the program restarts.
void on_multihead_shared_work_area_settings_activate(GtkAction* action, gpointer data);
