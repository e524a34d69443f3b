/*
 * Keeps the latest requests in a ring behind one mutex, so that recording and dumping cannot
 * interleave; recordCommand does not look at the kept flag itself.
 */
#include "drivers/qorbus_history.h"

#include "platform/program_log.h"

#include <cstdio>
#include <mutex>

QorBusCommandHistory g_qorbus_cmd_history{};

namespace {
// Several threads send requests at once; the ring is tiny, so one lock costs nothing.
std::mutex historyMutex;
}  // namespace

void keepCommandHistory() {
    g_qorbus_cmd_history.kept = true;
}

bool commandHistoryKept() {
    return g_qorbus_cmd_history.kept;
}

void recordCommand(int card, const char* text) {
    std::lock_guard<std::mutex> hold(historyMutex);
    QorBusCommandHistory& history = g_qorbus_cmd_history;
    snprintf(history.entries[history.next], sizeof history.entries[0], "C%d:%s", card, text);
    history.next = (history.next + 1) % kCmdHistoryEntries;
}

void dumpCommandHistory() {
    std::lock_guard<std::mutex> hold(historyMutex);
    QorBusCommandHistory& history = g_qorbus_cmd_history;
    for (int position = 0; position < kCmdHistoryEntries; ++position) {
        // Starting at next gives the oldest entry first. In a ring not yet full the unused entries
        // come first and are skipped: after three commands the positions logged are 61, 62 and 63.
        char* entry = history.entries[(history.next + position) % kCmdHistoryEntries];
        if (entry[0] != '\0') {
            fprintf(g_log_file, "CMD_HIST[%d] = '%s'\n", position, entry);
            entry[0] = '\0';
        }
    }
    history.next = 0;
}
