// The codes of the job requests the GTK thread's handleServerJobRequest takes, from the remote start
// and from the refresh timer's deferred requests.
#pragma once

constexpr int kNextServerJobRequest = 20140010;  // fetch the next queued production-server job
constexpr int kReloadJobFileRequest = 20140012;  // load the file the main window's file entry names
