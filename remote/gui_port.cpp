/*
 * Defines the shared port pointer, null from before any constructor runs.
 */
#include "remote/gui_port.h"

GuiPort* g_gui_port = nullptr;
