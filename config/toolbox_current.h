// The machine's tool warehouse, read at start-up.
#pragma once

#include "config/toolbox_table.h"

// The current warehouse; never null once the program has started. Read without locks from every
// thread; only the GUI thread replaces it.
extern ToolBoxTable* g_toolbox;

// Makes g_toolbox at start-up, before other threads run: the table of qorcontrol.tools in the profile
// folder when useToolbox (the preference use_toolbox) is set and the file can be read, else a new
// empty table. A table g_toolbox held before is deleted.
void loadToolboxAtStart(bool useToolbox);
