/*
 * Defines the shared log stream and driver flags, and asks poll whether a descriptor is writable.
 */
#include "platform/program_log.h"

#include <poll.h>

FILE* g_log_file = stderr;

uint8_t g_simulated_io = 0;
std::atomic<uint8_t> g_opcua_server_running{0};

bool logHasRoom(int fd, int waitMs) {
    pollfd out{fd, POLLOUT, 0};
    return poll(&out, 1, waitMs) == 1 && (out.revents & POLLOUT) != 0;
}
