// The page commands of a paged or roll-fed job: only the current page's lines are in the cut list,
// which is what the view draws and a run cuts. Each page change empties the selection, marks the job
// changed and shows the page in the status bar. GTK thread only.
#pragma once

#include <gtk/gtk.h>

// Menu goto_page_nr: asks for a page number (its integer part counts) on a job of two pages or more.
void on_goto_page_nr_activate(GtkAction* action, gpointer data);
// Menu next_page, previous_page: one page on or back; the pages form a ring.
void on_next_page_activate(GtkAction* action, gpointer data);
void on_previous_page_activate(GtkAction* action, gpointer data);
// Menu rewind: the first page.
void on_rewind_activate(GtkAction* action, gpointer data);
