// Starting, resuming, pausing, interrupting and stopping the current job. The start is the one gate
// between the operator (menu, toolbar, top dialog, command server, repetitions, a slave head) and the
// job-run worker: it resumes a paused run, or checks and prepares a new one and posts the worker
// without waiting for the run. GTK thread only.
#pragma once

#include "app/thread_launcher.h"
#include "commands/worker_handoff.h"

#include <gtk/gtk.h>

// Menu start, toolbar start_button.
void on_start_activate(GtkAction* action, gpointer data);
// The start from code (the refresh's start input, the top dialog).
void startCurrentJob();
// Menu forced_start: the start without the work-area wait.
void on_forced_start_activate(GtkAction* action, gpointer data);
// Menu simulation_start_without_tools: the start with the tool outputs kept off.
void on_simulation_start_without_tools_activate(GtkAction* action, gpointer data);
// Menu pause, toolbar pause_button: feed hold of the running job.
void on_pause_activate(GtkAction* action, gpointer data);
// Main window disable_tool_button: the tool goes off while the run is paused.
void on_disable_tool_button_clicked(GtkButton* button, gpointer data);
// Toolbar stop_button: interrupts a running job from a pause, otherwise an emergency stop.
void on_stop_button_clicked(GtkAction* action, gpointer data);
// Menu interrupt_execution: the run ends at its next interruption point.
void on_interrupt_execution_activate(GtkAction* action, gpointer data);
// Menu emergency_stop, toolbar emergency_button.
void on_emergency_stop_activate(GtkAction* action, gpointer data);
// top_dialog's continue, emergency and pause buttons.
void on_button2_clicked(GtkButton* button, gpointer data);
void on_button3_clicked(GtkButton* button, gpointer data);
void on_button4_clicked(GtkButton* button, gpointer data);
// Main window status_button: nothing.
void on_status_button_clicked(GtkButton* button, gpointer data);

// Worker entry (argument ignored): waits for the machine's start key.
void* waitStartKeyThread(void* argument);

// How the start posts the job-run worker (postWindowWorker unless a test installs another; none puts
// postWindowWorker back).
using JobRunPoster = WorkerPoster;
void installJobRunPoster(JobRunPoster poster);
