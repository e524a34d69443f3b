/*
 * Prints one log line per call; name must not be null.
 */
#include "app/interim_handler.h"

#include "platform/program_log.h"

void logInterimHandler(const char* name) {
    std::fprintf(g_log_file, "interim handler: %s\n", name);
}
