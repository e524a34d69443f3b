// The measuring commands of the main window: the material thickness, the tool length and the tool
// radius measured on their sensors by a worker while the GUI waits, judged against the last value,
// stored, uploaded to the production server and shown; and the job's material thickness set by hand.
// The start command and the refresh timer run the measurements from code, without a widget: they then
// show no please-wait message, but the results and warnings. GTK thread only, but for the workers.
//
// The marks that tie them to the job run: the length and radius requests of the job-run worker
// (app/job_run_worker.h), which each command clears when it starts, and g_material_measured
// (commands/job_execution_state.h), which a complete thickness measurement sets.
#pragma once

#include <gtk/gtk.h>

void on_auto_measure_material_thickness_activate(GtkAction* action, gpointer data);
void on_auto_measure_tool_length1_activate(GtkAction* action, gpointer data);
void on_auto_measure_tool_radius_activate(GtkAction* action, gpointer data);
void on_define_material_thichness_activate(GtkAction* action, gpointer data);

// Worker entries, posted with requestThread (not detached). Each takes ownership of its argument, a
// new std::shared_ptr to the record the command keeps its own reference to, so the record outlives
// whichever of the two ends first. Each returns none.
void* measureThicknessThread(void* record);
void* measureToolLengthThread(void* record);
void* measureToolRadiusThread(void* record);
