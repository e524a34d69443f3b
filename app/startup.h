// The operator's program from start to exit: the long-lived objects in a fixed order, the command
// line, the timers and threads, the GTK main loop, and the save of the machine's state at the end.
#pragma once

// Runs the program on the argument vector the entry built (program name, "-s", the command line's
// words); GTK removes its own options from it. Returns the exit status: 0 on the normal path ("-h"
// and a few failures end the process from inside).
int qorcontrolMain(int argc, char** argv);

// Called once just before the main loop; there is nothing to do on this platform.
void mainLoopStartHook();
