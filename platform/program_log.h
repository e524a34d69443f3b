// The program log: one plain diagnostic line per event from the preferences, tables, drivers and
// controller. The program's entry opens it (truncated) before anything else runs; until then, and in
// tests that do not point it at a file of their own, lines go to the standard error stream.
#pragma once

#include <cstdio>

extern FILE* g_log_file;
