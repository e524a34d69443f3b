/*
 * Holds the icon names in type order, matching the console's pixmap table entry by entry.
 */
#include "commands/console_icon_names.h"

const char* const g_console_icon_names[kConsoleIconCount] = {
    "None", "Left Arrow", "Right Arrow",   "Top Arrow", "Down Arrow", "Check", "Cross",
    "Stop", "Clockwise",  "Anticlockwise", "Cut",       "Glue",       "Hand",  "Vent",
};
