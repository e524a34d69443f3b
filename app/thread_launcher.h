// Thread start and the launcher thread. Machine work never runs on the GTK thread: a GUI handler posts
// a worker entry with requestThread, the launcher thread (threadLauncher, started detached by main)
// takes the post and starts it with startThread. Every worker is joinable and the next start joins it
// first, so workers run one at a time and a poster stays blocked until the previous worker has ended.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstddef>

// A thread's entry, in the POSIX form.
using ThreadEntry = void* (*)(void*);

// Every thread the shell starts gets this stack (bytes): job execution and the program interpreter
// recurse deeply.
constexpr size_t kThreadStackBytes = 16u * 1024 * 1024;

// The thread started last, and whether the next start joins it (false after a detached start).
// Both are guarded by startThread's lock.
extern pthread_t g_last_thread;
extern bool g_last_thread_joinable;

// The launcher's single request slot. A poster fills argument and detached, then publishes entry
// (release); the launcher reads them after it sees entry (acquire), writes result and runsBefore,
// then clears entry (release), which frees the poster. Posters are serialised, so the slot holds one
// request at a time.
struct ThreadRequest {
    std::atomic<ThreadEntry> entry{nullptr};  // none: the slot is empty
    void* argument = nullptr;
    bool detached = false;
    bool result = false;      // the start's outcome
    unsigned runsBefore = 0;  // g_worker_runs when the thread was created (see worker_threads.h)
};
extern ThreadRequest g_thread_request;

// Joins the previous thread when it is joinable, then creates a thread with a 16 MiB stack running
// entry(argument), yields, sleeps 50 ms and yields again. False, with "thread join", "init thread attr",
// "init thread attr set stack size" or "create thread" and the system's error text on the standard
// error stream, when the thread could not be made. main and the launcher both call it; one lock
// serialises them. runsBefore (optional) receives g_worker_runs after the join, before the creation.
bool startThread(ThreadEntry entry, void* argument, bool detached, unsigned* runsBefore = nullptr);

// Posts the request to the launcher and waits (yielding, never pumping GTK) until the launcher has
// taken it; the launcher's start result. Workers are always posted with detached false. runsBefore
// (optional) receives the launcher's runsBefore for this start: the worker's own end makes
// g_worker_runs larger than it.
bool requestThread(ThreadEntry entry, void* argument, bool detached, unsigned* runsBefore = nullptr);

// The launcher's entry: polls the slot every 100 ms and starts what it finds, until stopThreadLauncher.
void* threadLauncher(void* argument);
// At the program's end: ends the launcher's loop and waits at most waitMs until it has left it, so
// the launcher no longer uses the slot's lock when the process's static objects go, and until the
// last worker has ended, which it then joins. True when both happened in time (or none ran).
bool stopThreadLauncher(int waitMs);
