// The working time of each tool 0-5 in seconds: the largest seen so far. The controller raises it as
// tools work, and the preferences file keeps it across runs (reading a file only ever raises it).
#pragma once

extern double g_tool_usage_seconds[6];
