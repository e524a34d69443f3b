// The operator's tool changes from the main window's menu: loading a warehouse tool into the head,
// unloading the tool in use, and telling the program which tool the operator put in by hand. The
// first two run the change on a worker (toolChangeThread) while the GUI stays alive, then park the
// head at home. GTK thread, the worker excepted.
#pragma once

#include <gtk/gtk.h>

#include <string>

// Menu load_tool_nr: asks for a tool number (6 to 99) and changes to it.
void on_load_tool_nr_activate(GtkAction* action, gpointer data);
// Menu unload_tool_in_use: unloads the tool in use, asking which one when several holders are loaded.
void on_unload_tool_in_use_activate(GtkAction* action, gpointer data);
// Menu force_loaded_tool: records a tool (0: none) as the one in the head, after the operator
// confirms; nothing moves.
void on_force_loaded_tool_activate(GtkAction* action, gpointer data);

// Worker entry. argument: a heap int the worker takes over and frees (the posting command may stop
// waiting and return before the worker even starts): a warehouse index to change to, or -1 to unload
// the tool in use. A completed change parks the head at home_pos. Returns null.
void* toolChangeThread(void* argument);

// "Sp%d=T%d " for each loaded holder 1 to 5 in order, with its tool number; empty when no holder is
// loaded.
std::string spindleToolText();
