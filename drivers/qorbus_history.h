// The QorBUS command history: a ring of the last 64 requests sent to any card, written to the
// program log when a card reports a firmware emergency. Kept only once switched on (a driver
// constructor does that when QORCONTROL_SAVE_CMD_HISTORY is set); it then stays on for the process.
#pragma once

#include <atomic>

constexpr int kCmdHistoryEntries = 64;
constexpr int kCmdHistoryChars = 121;

struct QorBusCommandHistory {
    char entries[kCmdHistoryEntries][kCmdHistoryChars + 1];
    int next;  // the entry written next, which is also the oldest one
    std::atomic<bool> kept;
};

extern QorBusCommandHistory g_qorbus_cmd_history;

void keepCommandHistory();
bool commandHistoryKept();
// Appends "C<card>:<text>", cut to 121 characters; card -1 stands for a broadcast.
void recordCommand(int card, const char* text);
// Writes every non-empty entry, oldest first, as "CMD_HIST[<position>] = '<entry>'" to the program
// log and empties the ring.
void dumpCommandHistory();
