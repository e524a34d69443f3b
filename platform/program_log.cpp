#include "platform/program_log.h"

FILE* g_log_file = stderr;

uint8_t g_simulated_io = 0;
std::atomic<uint8_t> g_opcua_server_running{0};
