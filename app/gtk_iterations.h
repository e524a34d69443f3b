// Letting the screen catch up from inside an operation: the windows it just changed are drawn, and
// timers and idle callbacks due meanwhile run.
#pragma once

#include <gtk/gtk.h>

// Runs count main loop iterations that do not wait for events.
inline void runPendingIterations(int count) {
    for (int i = 0; i < count; ++i) {
        gtk_main_iteration_do(FALSE);
    }
}
