// The display names of the auxiliary console's button icons, by icon type (console_btn_icon_type):
// catalogue keys, shown translated.
#pragma once

constexpr int kConsoleIconCount = 14;

extern const char* const g_console_icon_names[kConsoleIconCount];
