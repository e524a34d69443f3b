// The operator commands the periodic timers start. The timers reach them through this one table, so
// a test records what a tick would start instead of running the command; the program keeps the
// defaults, which call the handlers.
#pragma once

#include "persistence/point3d.h"

struct TimerCommands {
    void (*start)();              // on_start_activate, as from code
    void (*startCurrentJob)();    // the machine's start key
    void (*continueTopDialog)();  // on_button2_clicked of top_dialog
    void (*loadJobFile)(const char* path);
    void (*downloadNextJob)(int material, bool interactive);
    void (*runMasterJob)(int job, const point3d& start, const point3d& end);
    void (*feedRollPage)();
    void (*measureToolLength)();
    void (*measureToolRadius)();
    void (*moveHome)();
    void (*reenableDrives)();
    void (*openJog)();
    void (*reloadJobFile)();  // on_file_entry_activate with the job's file
};

// The handlers of the operator commands.
TimerCommands defaultTimerCommands();

extern TimerCommands g_timer_commands;
