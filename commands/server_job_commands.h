// Jobs from the production server: the one download every menu item, timer and remote request uses,
// the login it needs, and the menu items that download a material, fetch the next queued job, fetch
// the current job again and clear the server's queue. The password is held only in the preferences'
// run-time field, never written anywhere. GTK thread only.
#pragma once

#include <gtk/gtk.h>

// Makes the server's job current: material > 0 its geometry, else the next job queued for the
// workplace. interactive: the "Controller is running !" and "There are no jobs pending on server !"
// messages are shown. A failed download leaves the current job as it was; a download asked for while
// another one runs (its login, its messages or the start it runs) returns at once.
void downloadNextJob(int material, bool interactive);
// Asks for the production-server user and password (from QORPROD_USER and QORPROD_PASS when both are
// set, without a dialog); true when logged in afterwards. A login dialog without its widgets ends the
// program with status 1.
bool askServerLogin();

// Menu download_from_server: the material number the operator types, truncated toward zero.
void on_download_from_server_activate(GtkAction* action, gpointer data);
// Menu pool_server_jobs: the next queued job.
void on_pool_server_jobs_activate(GtkAction* action, gpointer data);
// Menu reload_job_from_server: the current job's geometry again; a server job stays one.
void on_reload_job_from_server_activate(GtkAction* action, gpointer data);
// Menu clear_server_jobs_queue: reports the current job's queue cleared, then discards it.
void on_clear_server_jobs_queue_activate(GtkAction* action, gpointer data);
// The login dialog's entries: Enter in the user name goes on to the password, Enter there answers OK.
void on_username_entry_activate(GtkEntry* entry, gpointer data);
void on_login_password_entry_activate(GtkEntry* entry, gpointer data);
