// What the soft-PLC host reads of the shell (control/plc_environment.h): the current job, the command
// server's shared working areas, the tool-head chain, the operator's dialogs and the thread
// priorities. Installed once at start-up; every answer is read from the thread of the PLC cycle.
#pragma once

void installShellPlcEnvironment();
