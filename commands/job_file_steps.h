// What the job file commands share. GTK thread only.
#pragma once

#include <gtk/gtk.h>

#include <memory>

class Job;
class QorControlPrefs;

// The main window's file_entry. Without it the program cannot say which job it holds: "Cannot find
// file entry." goes to the log and the program ends with status 1.
GtkWidget* jobFileEntryOrExit();
// On a slave head of a multi-head machine, whose jobs come from the master: "Multi-Head Slave Mode !"
// shown, and true.
bool jobFileRefusedOnSlaveHead();
// The current job when it holds something to write; else "There is no current Job !" shown, and none.
std::shared_ptr<Job> jobToWriteOrRefusal();
// On a head of a shared table that serves no area itself: the job's material contours sent to the
// master as this head's border.
void jobFileSendBorder(const QorControlPrefs& prefs, const Job& job);
// On the master head, when another head has asked for a share of its job: the new job wants its
// execution-time estimate at once.
bool jobFileShareRequested(const QorControlPrefs& prefs);
