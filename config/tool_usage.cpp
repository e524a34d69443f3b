/*
 * Holds the tools' working times, all zero when the program starts.
 */
#include "config/tool_usage.h"

double g_tool_usage_seconds[6];
