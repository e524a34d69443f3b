// The program log: one plain diagnostic line per event from the preferences, tables, drivers and
// controller. The program's entry opens it (truncated) before anything else runs; until then, and in
// tests that do not point it at a file of their own, lines go to the standard error stream.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>

extern FILE* g_log_file;

// Whether the descriptor (the program log's, the standard error stream) has room for a short line
// (PIPE_BUF bytes at most), waiting waitMs for it at most: false when it still has none then (a pipe
// nobody reads, a stopped terminal), so that the last lines of a program's end hold no end. Safe in a
// signal handler.
bool logHasRoom(int fd, int waitMs);

// Command-line choices that the drivers read. The option -SimulIO sets g_simulated_io: the QorBUS
// drivers then keep an in-memory I/O image. g_opcua_server_running is set by main while its OPC UA
// placeholder thread runs (that thread clears it); the QorBUS drivers keep a zeroed image meanwhile.
extern uint8_t g_simulated_io;
extern std::atomic<uint8_t> g_opcua_server_running;
