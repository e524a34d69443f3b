// The main window's status button and progress entry: the current job's state, block and repetition,
// and how much of it is done.
#pragma once

// Rewrites the button's label and percent_entry only when what they show changed. A main window
// without either widget ends the program with status 1.
void updateStatusButton();

// The done share of a job as the progress entry shows it: 0 to 100, 0 for a job without length.
int donePercent(double done, double total);
