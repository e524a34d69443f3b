#include "platform/program_log.h"

FILE* g_log_file = stderr;
